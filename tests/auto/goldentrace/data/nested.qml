// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Nested mixing nodes around a diamond: the leaf shared feeds both inner blends, which feed
// the top one; an additive layer sits on the top. A change of the shared leaf reaches the top
// through both paths. Inner nodes' outputs are switched on too, so that two nodes write one
// target in turn, and the edges are rewired while the leaves move.
Item {
    TraceTarget { id: body }
    TraceTarget { id: head }

    Timeline {
        id: sharedMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: head; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(1, 0, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.7071, 0.7071, 0, 0) }
        }
    }
    Timeline {
        id: leftMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: -40 }
            Keyframe { frame: 100; value: 40 }
        }
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 3 }
            Keyframe { frame: 100; value: 9 }
        }
    }
    Timeline {
        id: rightMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: head; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(0.7071, 0, 0.7071, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0, 0, 0, 1) }
        }
        KeyframeGroup {
            target: head; property: "level"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
    }
    Timeline {
        id: breathMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 0.5 }
            Keyframe { frame: 100; value: 0 }
        }
    }

    TimelineAnimation { id: sharedCycle; from: 0; to: 100; duration: 500; loops: Animation.Infinite }
    TimelineAnimation { id: leftCycle; from: 0; to: 100; duration: 300 }
    TimelineAnimation { id: rightCycle; from: 0; to: 100; duration: 700 }
    TimelineAnimation { id: breathCycle; from: 0; to: 100; duration: 900 }

    TimelineAnimationNode { id: shared; timeline: sharedMotion; animation: sharedCycle; currentFrame: 10 }
    TimelineAnimationNode { id: left; timeline: leftMotion; animation: leftCycle; currentFrame: 20 }
    TimelineAnimationNode { id: right; timeline: rightMotion; animation: rightCycle; currentFrame: 30 }
    TimelineAnimationNode { id: breath; timeline: breathMotion; animation: breathCycle; currentFrame: 40 }

    BlendAnimationNode { id: innerA; source1: shared; source2: left; weight: 0.3 }
    BlendAnimationNode { id: innerB; source1: right; source2: shared; weight: 0.6 }
    BlendAnimationNode { id: top; source1: innerA; source2: innerB; weight: 0.5 }
    AdditiveAnimationNode { id: layer; base: top; additive: breath; outputEnabled: true }

    function step0() { shared.currentFrame = 50 }
    function step1() { innerA.weight = 0.9; innerB.weight = 0.1 }
    function step2() { top.weight = 0.2 }
    function step3() { sharedCycle.running = true; return 3 }
    function step4() { innerA.outputEnabled = true; shared.currentFrame = 75 }
    function step5() { innerB.source1 = left; return 1 }
    function step6() { top.source2 = shared; return 1 }
    function step7() { layer.base = innerB; top.source1 = null }
    function step8() { innerA.outputEnabled = false; sharedCycle.running = false; left.currentFrame = 90 }
    function step9() { top.source1 = innerB; layer.base = top; breath.currentFrame = 50 }
    function step10() { layer.weight = 0; shared.currentFrame = 0 }
    function step11() { layer.outputEnabled = false; top.outputEnabled = true; right.currentFrame = 100 }
}
