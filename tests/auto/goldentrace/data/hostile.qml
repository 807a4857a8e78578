// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Shapes that must not take the tree down: cycles refused from bindings and from script, one
// input as both sources of a blend, a handler that changes the weight each time the output
// writes (a loop through the output), a handler that destroys a node during the output,
// targets with bindings, values that do not blend (strings) and values of another type than
// the property's, one animation given to two leaves, a handler that changes the weight of the
// writing node once.
Item {
    id: root
    TraceTarget { id: body; y: helper.y * 2 }
    TraceTarget { id: helper; objectName: "helper" }
    TraceTarget {
        id: echo
        onXChanged: feedback.weight = (feedback.weight + 0.125) % 1
    }
    TraceTarget {
        id: nudge
        property bool armed: false
        onXChanged: if (armed) { armed = false; fragile.weight = 0.9 }
    }
    TraceTarget {
        id: tripwire
        property bool armed: false
        onXChanged: if (armed) { armed = false; Trace.destroy(victim) }
    }

    Timeline {
        id: first
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            target: body; property: "text"
            Keyframe { frame: 0; value: "first" }
            Keyframe { frame: 100; value: "first end" }
        }
        KeyframeGroup {
            target: echo; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: tripwire; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: nudge; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }
    Timeline {
        id: second
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 100; value: 110 }
        }
        KeyframeGroup {
            target: body; property: "text"
            Keyframe { frame: 0; value: "second" }
            Keyframe { frame: 100; value: "second end" }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: "12" }
            Keyframe { frame: 100; value: "13" }
        }
        KeyframeGroup {
            target: echo; property: "x"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 11 }
        }
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 1000 }
            Keyframe { frame: 100; value: 1100 }
        }
    }

    TimelineAnimation { id: cycle; from: 0; to: 100; duration: 160 }
    TimelineAnimation { id: secondCycle; from: 0; to: 100; duration: 160 }
    TimelineAnimation { id: victimCycle; from: 0; to: 100; duration: 160 }

    TimelineAnimationNode { id: leaf1; timeline: first; animation: cycle; currentFrame: 10 }
    TimelineAnimationNode { id: leaf2; timeline: second; animation: secondCycle; currentFrame: 20 }
    TimelineAnimationNode { id: victim; timeline: second; animation: victimCycle; currentFrame: 30 }

    BlendAnimationNode { id: self; source1: self }
    BlendAnimationNode { id: loopA; source1: loopB }
    BlendAnimationNode { id: loopB; source2: loopA }
    BlendAnimationNode { id: twice; source1: leaf1; source2: leaf1; weight: 0.3 }
    BlendAnimationNode { id: feedback; source1: leaf1; source2: leaf2; weight: 0.5 }
    BlendAnimationNode { id: fragile; source1: leaf1; source2: victim; weight: 0.5 }

    function step0() { twice.weight = 0.6; leaf1.currentFrame = 40 }
    function step1() { twice.outputEnabled = true; leaf1.currentFrame = 50 }
    function step2() { twice.source2 = null; twice.source1 = null; twice.source1 = twice }
    function step3() { loopA.source1 = twice; twice.source1 = loopA; twice.source2 = leaf1 }
    function step4() { twice.outputEnabled = false; feedback.outputEnabled = true }
    function step5() { leaf1.currentFrame = 60 }
    function step6() { feedback.outputEnabled = false; helper.y = 4; leaf2.currentFrame = 30; fragile.outputEnabled = true }
    function step7() { tripwire.armed = true; leaf1.currentFrame = 70 }
    function step8() { leaf1.currentFrame = 80; return 1 }
    function step9() { leaf2.animation = cycle; leaf1.currentFrame = 90 }
    function step10() { cycle.running = true; return 3 }
    function step11() { fragile.source2 = leaf2; fragile.weight = 0.4; helper.y = 5 }
    function step12() { nudge.armed = true; leaf1.currentFrame = 75 }
}
