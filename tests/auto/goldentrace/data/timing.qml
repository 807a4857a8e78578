// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Timing: a one-shot fired, refired and aborted over a blend, masked and additive; a selector
// that switches at the end of a cycle and syncs the incoming leaf; a leaf played at other
// speeds and from an offset.
Item {
    component Motion: Timeline {
        id: motion
        property QtObject target
        property real x0
        property real y0
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: motion.target; property: "x"
            Keyframe { frame: 0; value: motion.x0 }
            Keyframe { frame: 100; value: motion.x0 + 100 }
        }
        KeyframeGroup {
            target: motion.target; property: "y"
            Keyframe { frame: 0; value: motion.y0 }
            Keyframe { frame: 50; value: motion.y0 + 20 }
            Keyframe { frame: 100; value: motion.y0 }
        }
    }

    TraceTarget { id: body }
    TraceTarget { id: dial }

    Motion { id: walk; target: body; x0: 0; y0: 0 }
    Motion { id: run; target: body; x0: 10; y0: 5 }
    Motion { id: wave; target: body; x0: 500; y0: 100 }
    Motion { id: spin; target: dial; x0: 0; y0: 0 }
    Motion { id: tick; target: dial; x0: 1000; y0: 50 }

    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 160; loops: Animation.Infinite }
    TimelineAnimation { id: runCycle; from: 0; to: 100; duration: 96; loops: Animation.Infinite }
    TimelineAnimation { id: waveOnce; from: 0; to: 100; duration: 128 }
    TimelineAnimation { id: spinCycle; from: 0; to: 100; duration: 160; loops: Animation.Infinite }
    TimelineAnimation { id: tickCycle; from: 0; to: 100; duration: 160; loops: Animation.Infinite }

    TimelineAnimationNode { id: walkNode; timeline: walk; animation: walkCycle; currentFrame: 0 }
    TimelineAnimationNode { id: runNode; timeline: run; animation: runCycle; currentFrame: 0 }
    TimelineAnimationNode { id: waveNode; timeline: wave; animation: waveOnce }
    TimelineAnimationNode { id: spinNode; timeline: spin; animation: spinCycle; currentFrame: 0 }
    TimelineAnimationNode { id: tickNode; timeline: tick; animation: tickCycle; currentFrame: 0 }

    BlendAnimationNode { id: gait; source1: walkNode; source2: runNode; weight: 0.25 }
    OneShotNode {
        id: shot
        base: gait
        shot: waveNode
        fadeIn: 32
        fadeOut: 48
        outputEnabled: true
        mask: PropertyMask { id: yOnly; targets: [body]; properties: ["y"] }
    }
    SelectorNode {
        id: selector
        sources: [spinNode, tickNode]
        switchMode: SelectorNode.AtCycleEnd
        syncIncoming: true
        crossfadeDuration: 32
        outputEnabled: true
    }

    function step0() { walkCycle.start(); runCycle.start(); spinCycle.start(); return 2 }
    function step1() { shot.fire(); return 3 }
    function step2() { shot.fire(); return 2 }
    function step3() { shot.abort(); return 4 }
    function step4() { shot.mask = null; shot.additive = true; shot.fire(); return 10 }
    function step5() { selector.currentIndex = 1; return 4 }
    function step6() { selector.currentIndex = 0; selector.currentIndex = 1; return 8 }
    function step7() { walkNode.speed = 2; runNode.speed = -1; return 5 }
    function step8() { walkNode.speed = 0; shot.speed = 0.5; shot.fire(); return 4 }
    function step9() { walkNode.speed = 1; walkNode.cycleOffset = 0.5; walkCycle.restart(); return 3 }
    function step10() { selector.switchMode = SelectorNode.Immediate; selector.currentIndex = 0; return 3 }
    function step11() { Trace.destroy(waveNode); return 2 }
}
