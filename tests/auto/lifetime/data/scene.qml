import QtQuick
import QtQuick.Timeline

Item {
    id: root
    property real value
    property Item box: Item { objectName: "box" }

    Timeline {
        objectName: "first"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: root.box; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
    }
    Timeline {
        objectName: "second"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 0; value: 1000 }
            Keyframe { frame: 100; value: 2000 }
        }
        KeyframeGroup {
            target: root.box; property: "y"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 20 }
        }
    }
    TimelineAnimation { objectName: "firstAnimation"; from: 0; to: 100; duration: 30 }
    TimelineAnimation { objectName: "secondAnimation"; from: 0; to: 100; duration: 30 }
}
