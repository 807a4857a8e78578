// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Five motions of one target, each sampled by its own leaf, on a plane: the first in the middle,
// the others right, up, left and down of it. Two BlendAnimationNodes in a chain to compare
// against, a node that takes the space as input, and a BlendSpaceNode for the weights on a line.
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

    Timeline {
        id: timelineE
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: 3 }
            Keyframe { frame: 100; value: 33 }
        }
        KeyframeGroup {
            target: target; property: "extra"
            Keyframe { frame: 0; value: -4 }
            Keyframe { frame: 100; value: 4 }
        }
    }

    TimelineAnimation { id: walk; objectName: "walk"; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: run; objectName: "run"; from: 0; to: 100; duration: 600 }
    TimelineAnimation { id: trot; objectName: "trot"; from: 10; to: 60; duration: 2000 }
    TimelineAnimation { id: still; objectName: "still"; from: 0; to: 100; duration: 0 }
    TimelineAnimation { id: sway; objectName: "sway"; from: 0; to: 100; duration: 1400 }

    TimelineAnimationNode { id: leafA; objectName: "leafA"; timeline: timelineA; animation: walk }
    TimelineAnimationNode { id: leafB; objectName: "leafB"; timeline: timelineB; animation: run }
    TimelineAnimationNode { id: leafC; objectName: "leafC"; timeline: timelineC; animation: trot }
    TimelineAnimationNode { id: leafD; objectName: "leafD"; timeline: timelineD; animation: still }
    TimelineAnimationNode { id: leafE; objectName: "leafE"; timeline: timelineE; animation: sway }

    BlendSpace2DNode {
        id: space
        objectName: "space"
        sources: [leafA, leafB, leafC, leafD, leafE]
        positions: [Qt.point(0, 0), Qt.point(1, 0), Qt.point(0, 1), Qt.point(-1, 0),
                    Qt.point(0, -1)]
    }
    BlendSpaceNode { id: line; objectName: "line" }
    BlendAnimationNode { id: firstTwo; objectName: "firstTwo" }
    BlendAnimationNode { id: allThree; objectName: "allThree"; source1: firstTwo }
    BlendAnimationNode { id: above; objectName: "above"; source1: space }
}
