import QtQuick
import QtQuick.Timeline

// One timeline and one animation over whatever target the test gives; the groups follow the
// target through a guarded property, so a deleted target leaves them without one.
Item {
    id: holder
    property QtObject target

    Timeline {
        objectName: "timeline"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: holder.target; property: "value"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 80 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: holder.target; property: "colour"
            Keyframe { frame: 0; value: "#000000" }
            Keyframe { frame: 100; value: "#ffffff" }
        }
        KeyframeGroup {
            target: holder.target; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 0) }
            Keyframe { frame: 100; value: Qt.vector3d(1, 2, 3) }
        }
    }
    TimelineAnimation { objectName: "animation"; from: 0; to: 100; duration: 5 }
}
