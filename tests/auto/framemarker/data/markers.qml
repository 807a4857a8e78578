// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Two clips of one timeline, 0 to 100, under a blend that writes; the walk marks four frames,
// two of them on one frame. A blend space drives two more leaves that both mark a step at 50.
Item {
    QtObject {
        id: target
        objectName: "target"
        property real x
    }

    Timeline {
        id: timeline
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: target; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }

    TimelineAnimationNode {
        id: walk
        objectName: "walk"
        timeline: timeline
        animation: TimelineAnimation { objectName: "walkAnimation"; from: 0; to: 100; duration: 160 }
        FrameMarker { objectName: "m0"; name: "m0"; frame: 0 }
        FrameMarker { objectName: "m30"; name: "m30"; frame: 30 }
        FrameMarker { objectName: "m30b"; name: "m30b"; frame: 30 }
        FrameMarker { objectName: "m100"; name: "m100"; frame: 100 }
    }
    TimelineAnimationNode {
        id: run
        objectName: "run"
        timeline: timeline
        animation: TimelineAnimation { objectName: "runAnimation"; from: 0; to: 100; duration: 160 }
        FrameMarker { objectName: "runStep"; name: "m30"; frame: 30 }
    }
    BlendAnimationNode {
        objectName: "blend"
        source1: walk
        source2: run
        weight: 0.25
        outputEnabled: true
    }

    TimelineAnimationNode {
        id: slow
        objectName: "slow"
        timeline: timeline
        animation: TimelineAnimation { from: 0; to: 100; duration: 320 }
        FrameMarker { objectName: "slowStep"; name: "step"; frame: 50 }
    }
    TimelineAnimationNode {
        id: fast
        objectName: "fast"
        timeline: timeline
        animation: TimelineAnimation { from: 0; to: 100; duration: 160 }
        FrameMarker { objectName: "fastStep"; name: "step"; frame: 50 }
    }
    BlendSpaceNode {
        objectName: "space"
        sources: [slow, fast]
        positions: [0, 1]
        value: 0.25
    }
}
