import QtQuick
import QtQuick.Timeline

Item {
    id: root
    property real value: -5
    property color colour: "black"
    property vector3d position
    readonly property real fixed: 1
    property font label

    Timeline {
        objectName: "timeline"
        startFrame: 0
        endFrame: 100
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: root; property: "colour"
            Keyframe { frame: 0; value: "#000000" }
            Keyframe { frame: 100; value: "#c8c8c8" }
        }
        KeyframeGroup {
            target: root; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 0) }
            Keyframe { frame: 100; value: Qt.vector3d(10, 20, 30) }
        }
    }

    Timeline {
        objectName: "empty"
    }

    Timeline {
        objectName: "overlapping"
        startFrame: 0
        endFrame: 100
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            property: "value"
            Keyframe { frame: 100; value: 2 }
        }
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 100; value: 3 }
        }
    }

    Timeline {
        objectName: "mistakes"
        startFrame: 0
        endFrame: 100
        KeyframeGroup {
            target: root; property: "missing"
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: root; property: "fixed"
            Keyframe { frame: 100; value: 2 }
        }
        KeyframeGroup {
            target: root; property: "label.pixelSize"
            Keyframe { frame: 100; value: 30 }
        }
        KeyframeGroup {
            target: root; property: "value"
            Keyframe { frame: 100; value: 4 }
        }
    }

    TimelineAnimation { objectName: "animation"; from: 0; to: 100; duration: 200 }
    TimelineAnimation { objectName: "other"; from: 0; to: 100; duration: 200 }
}
