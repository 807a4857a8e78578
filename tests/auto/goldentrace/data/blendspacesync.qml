// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// A synchronizing BlendSpaceNode playing its mixed leaves at one phase: cycles of different
// lengths, the value moved while running, a seek, synchronizing switched off and on again, a
// leaf without duration, a leaf whose own animation runs, and a nested node that is mixed but
// not driven.
Item {
    TraceTarget { id: body }

    Timeline {
        id: idle
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
    }
    Timeline {
        id: walk
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 10 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 2 }
        }
    }
    Timeline {
        id: run
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 30 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: -1 }
            Keyframe { frame: 100; value: -2 }
        }
    }

    TimelineAnimation { id: idleCycle; from: 0; to: 100; duration: 2400 }
    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: runCycle; from: 0; to: 100; duration: 600 }
    TimelineAnimation { id: stillCycle; from: 0; to: 100; duration: 0 }
    TimelineAnimation { id: nestedCycle; from: 0; to: 100; duration: 300 }

    TimelineAnimationNode { id: idling; timeline: idle; animation: idleCycle; currentFrame: 10 }
    TimelineAnimationNode { id: walking; timeline: walk; animation: walkCycle; currentFrame: 35 }
    TimelineAnimationNode { id: running; timeline: run; animation: runCycle; currentFrame: 70 }
    TimelineAnimationNode { id: still; timeline: walk; animation: stillCycle; currentFrame: 5 }
    TimelineAnimationNode { id: nestedLeaf; timeline: run; animation: nestedCycle; currentFrame: 0 }
    BlendAnimationNode { id: nested; source1: nestedLeaf; source2: idling; weight: 0.5 }

    BlendSpaceNode {
        id: space
        sources: [idling, walking, running]
        positions: [0, 1, 2]
        value: 1.5
        synchronizing: true
        running: true
        outputEnabled: true
    }

    function step0() { return 4 }
    function step1() { space.value = 1.2; return 3 }
    function step2() { space.phase = 0.9; return 3 }
    function step3() { space.phase = 2.25; space.phase = NaN }
    function step4() { space.synchronizing = false; return 2 }
    function step5() { walking.currentFrame = 80; space.value = 0.8; space.synchronizing = true; return 2 }
    function step6() { space.running = false; return 2 }
    function step7() { space.running = true; space.value = 0.5; return 2 }
    function step8() { space.sources = [still, nested, running]; space.value = 0.5; return 3 }
    function step9() { runCycle.running = true; space.value = 1.7; return 3 }
    function step10() { runCycle.running = false; space.value = 2; return 2 }
    function step11() { space.sources = [idling, walking]; space.positions = [0, 1]; space.value = 0.5; return 2 }
}
