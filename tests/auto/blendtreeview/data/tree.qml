// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

Rectangle {
    width: 480
    height: 240
    color: "white"

    property alias blend: blend
    property alias walkLeaf: walkLeaf
    property alias spare: spare
    property alias inner: inner
    property alias pace: pace
    property alias chooser: chooser
    property alias inspector: inspector

    Item {
        id: figure
        property real a
        property real b
    }
    Timeline {
        id: walk
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "a"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
    }
    Timeline {
        id: run
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "a"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: figure; property: "b"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 20 }
        }
    }
    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: stepCycle; from: 0; to: 100; duration: 500 }

    TimelineAnimationNode { id: walkLeaf; timeline: walk; animation: walkCycle; currentFrame: 10 }
    TimelineAnimationNode { id: runLeaf; timeline: run }
    TimelineAnimationNode { id: spare; timeline: run }
    BlendAnimationNode { id: inner; source1: spare; source2: runLeaf }
    // Outside the tree shown, for the steps of a synchronized cycle and of a crossfade.
    TimelineAnimationNode { id: stepLeaf; timeline: walk; animation: stepCycle }
    BlendSpaceNode { id: pace; sources: [stepLeaf]; positions: [0]; synchronizing: true }
    SelectorNode { id: chooser; sources: [spare, runLeaf]; crossfadeDuration: 100 }
    BlendAnimationNode {
        id: blend
        source1: walkLeaf
        source2: runLeaf
        weight: 0.2
        outputEnabled: true
    }

    BlendTreeInspector {
        id: inspector
        anchors.right: parent.right
        node: blend
    }
}
