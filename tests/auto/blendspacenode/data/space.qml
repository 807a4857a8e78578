// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Four motions of one target, each sampled by its own leaf, in a blend space at 0, 1, 2, 3;
// a BlendAnimationNode to compare against, and one that takes the space as input.
Item {
    id: root

    QtObject {
        id: target
        objectName: "target"
        property real x
        property color c
        property vector3d v
        property real extra
    }

    Timeline {
        id: timelineA
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            target: target; property: "c"
            Keyframe { frame: 0; value: "#102030" }
            Keyframe { frame: 100; value: "#f0e0d0" }
        }
        KeyframeGroup {
            target: target; property: "v"
            Keyframe { frame: 0; value: Qt.vector3d(0, 1, 2) }
            Keyframe { frame: 100; value: Qt.vector3d(3, 7, -5) }
        }
        KeyframeGroup {
            target: target; property: "extra"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 3 }
        }
    }
    Timeline {
        id: timelineB
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: 20 }
            Keyframe { frame: 100; value: -7.3 }
        }
        KeyframeGroup {
            target: target; property: "c"
            Keyframe { frame: 0; value: "#ff0000" }
            Keyframe { frame: 100; value: "#00ff80" }
        }
        KeyframeGroup {
            target: target; property: "v"
            Keyframe { frame: 0; value: Qt.vector3d(1.5, -2, 0.25) }
            Keyframe { frame: 100; value: Qt.vector3d(9, 9, 9) }
        }
    }
    Timeline {
        id: timelineC
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 100; value: 0.1 }
        }
        KeyframeGroup {
            target: target; property: "c"
            Keyframe { frame: 0; value: "#336699" }
            Keyframe { frame: 100; value: "#996633" }
        }
    }
    Timeline {
        id: timelineD
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: -50 }
            Keyframe { frame: 100; value: 50 }
        }
        KeyframeGroup {
            target: target; property: "v"
            Keyframe { frame: 0; value: Qt.vector3d(-1, -1, -1) }
            Keyframe { frame: 100; value: Qt.vector3d(1, 2, 3) }
        }
    }

    TimelineAnimation { id: walk; objectName: "walk"; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: run; objectName: "run"; from: 0; to: 100; duration: 600 }
    TimelineAnimation { id: trot; objectName: "trot"; from: 10; to: 60; duration: 2000 }
    TimelineAnimation { id: still; objectName: "still"; from: 0; to: 100; duration: 0 }

    TimelineAnimationNode { id: leafA; objectName: "leafA"; timeline: timelineA; animation: walk }
    TimelineAnimationNode { id: leafB; objectName: "leafB"; timeline: timelineB; animation: run }
    TimelineAnimationNode { id: leafC; objectName: "leafC"; timeline: timelineC; animation: trot }
    TimelineAnimationNode { id: leafD; objectName: "leafD"; timeline: timelineD; animation: still }

    BlendSpaceNode {
        id: space
        objectName: "space"
        sources: [leafA, leafB, leafC, leafD]
        positions: [0, 1, 2, 3]
    }
    BlendAnimationNode { id: reference; objectName: "reference" }
    BlendAnimationNode { id: above; objectName: "above"; source1: space }
}
