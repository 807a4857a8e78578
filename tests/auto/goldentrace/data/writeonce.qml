// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// The same tree written on every change and once per frame (outside a window: on the next
// pass of the event loop): several changes in one pass, a flush from C++, the mode switched
// off with a write waiting, the output switched off with one waiting, a write-once node that
// feeds another node (it mixes at once) and a write-once leaf.
Item {
    TraceTarget { id: eager }
    TraceTarget { id: lazy }

    Timeline {
        id: eagerMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: eager; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }
    Timeline {
        id: lazyMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: lazy; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: -100 }
        }
        KeyframeGroup {
            target: lazy; property: "colour"
            Keyframe { frame: 0; value: "#000000" }
            Keyframe { frame: 100; value: "#ffffff" }
        }
    }

    TimelineAnimation { id: eagerCycle; from: 0; to: 100; duration: 160 }
    TimelineAnimation { id: lazyCycle; from: 0; to: 100; duration: 160 }

    TimelineAnimationNode { id: eagerLeaf; timeline: eagerMotion; animation: eagerCycle; currentFrame: 0 }
    TimelineAnimationNode { id: lazyLeaf; timeline: lazyMotion; animation: lazyCycle; currentFrame: 0 }

    BlendAnimationNode { id: eagerBlend; source1: eagerLeaf; source2: lazyLeaf; weight: 0.5; outputEnabled: true }
    BlendAnimationNode {
        id: lazyBlend
        source1: lazyLeaf
        source2: eagerLeaf
        weight: 0.25
        outputEnabled: true
        writeOncePerFrame: true
    }
    BlendAnimationNode { id: consumer; source1: null; weight: 0 }

    function step0() { lazyLeaf.currentFrame = 10; lazyLeaf.currentFrame = 20; lazyBlend.weight = 0.75 }
    function step1() { eagerCycle.running = true; lazyCycle.running = true; return 3 }
    function step2() { lazyLeaf.currentFrame = 35; Trace.note("before the flush"); Trace.flush(lazyBlend); Trace.note("after the flush") }
    function step3() { lazyLeaf.currentFrame = 40; lazyBlend.writeOncePerFrame = false }
    function step4() { lazyBlend.writeOncePerFrame = true; lazyLeaf.currentFrame = 50; lazyBlend.outputEnabled = false }
    function step5() { lazyBlend.outputEnabled = true; return 1 }
    function step6() { consumer.source1 = lazyBlend; lazyLeaf.currentFrame = 60; Trace.note("feeding a node") }
    function step7() { consumer.source1 = null; lazyLeaf.currentFrame = 70 }
    function step8() { eagerLeaf.writeOncePerFrame = true; eagerLeaf.outputEnabled = true; eagerLeaf.currentFrame = 80; eagerLeaf.currentFrame = 90 }
    function step9() { eagerCycle.running = true; lazyCycle.running = true; return 3 }
    function step10() { eagerBlend.writeOncePerFrame = true; eagerBlend.weight = 0; Trace.destroy(lazyBlend) }
    function step11() { eagerLeaf.currentFrame = 5; Trace.destroy(eagerBlend) }
}
