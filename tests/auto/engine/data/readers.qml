import QtQuick
import QtQuick.Timeline
import Morvane

// Four leaves over one property: leaf i shows 1000 * i + frame, as its own Timeline does.
Item {
    id: root
    property real p: -1
    readonly property var leaves: [leaf0, leaf1, leaf2, leaf3]

    component Motion: Timeline {
        id: motion
        property real base: 0
        startFrame: 0
        endFrame: 100
        enabled: false
        KeyframeGroup {
            target: root
            property: "p"
            Keyframe { frame: 0; value: motion.base }
            Keyframe { frame: 100; value: motion.base + 100 }
        }
    }
    component Leaf: TimelineAnimationNode {
        animation: TimelineAnimation { from: 0; to: 100; duration: 1000; running: false }
    }

    Motion { id: motion0; base: 0 }
    Motion { id: motion1; base: 1000 }
    Motion { id: motion2; base: 2000 }
    Motion { id: motion3; base: 3000 }
    Leaf { id: leaf0; objectName: "leaf0"; timeline: motion0 }
    Leaf { id: leaf1; objectName: "leaf1"; timeline: motion1 }
    Leaf { id: leaf2; objectName: "leaf2"; timeline: motion2 }
    Leaf { id: leaf3; objectName: "leaf3"; timeline: motion3 }
}
