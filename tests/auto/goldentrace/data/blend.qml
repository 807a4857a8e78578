// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// One BlendAnimationNode over two leaves, through every kind of weight (limits, beyond them,
// not a number, infinite, within the fuzzy tolerance), with its sources cleared, swapped and
// replaced by a leaf that holds other properties, and its output switched off and on.
Item {
    component Motion: Timeline {
        id: motion
        property QtObject target
        property real x0
        property real x1
        property color c0
        property color c1
        property vector3d p0
        property vector3d p1
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: motion.target; property: "x"
            Keyframe { frame: 0; value: motion.x0 }
            Keyframe { frame: 100; value: motion.x1 }
        }
        KeyframeGroup {
            target: motion.target; property: "colour"
            Keyframe { frame: 0; value: motion.c0 }
            Keyframe { frame: 100; value: motion.c1 }
        }
        KeyframeGroup {
            target: motion.target; property: "position"
            Keyframe { frame: 0; value: motion.p0 }
            Keyframe { frame: 100; value: motion.p1 }
        }
    }

    TraceTarget { id: body }

    Motion {
        id: walk; target: body
        x0: 0; x1: 10; c0: "#102030"; c1: "#f0e0d0"; p0: Qt.vector3d(0, 1, 2); p1: Qt.vector3d(3, 7, -5)
    }
    Motion {
        id: run; target: body
        x0: 20; x1: -7.3; c0: "#ff0000"; c1: "#00ff80"; p0: Qt.vector3d(1.5, -2, 0.25); p1: Qt.vector3d(9, 9, 9)
    }
    Timeline {
        id: wave
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: -1 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            target: body; property: "flag"
            Keyframe { frame: 0; value: false }
            Keyframe { frame: 100; value: true }
        }
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 100; value: 200 }
        }
    }

    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000; loops: Animation.Infinite }
    TimelineAnimation { id: runCycle; from: 0; to: 100; duration: 600; loops: Animation.Infinite }
    TimelineAnimation { id: waveCycle; from: 0; to: 100; duration: 400 }

    TimelineAnimationNode { id: walking; timeline: walk; animation: walkCycle; currentFrame: 30 }
    TimelineAnimationNode { id: running; timeline: run; animation: runCycle; currentFrame: 70 }
    TimelineAnimationNode { id: waving; timeline: wave; animation: waveCycle; currentFrame: 25 }

    BlendAnimationNode {
        id: blend
        source1: walking
        source2: running
        weight: 0.25
        outputEnabled: true
    }

    function step0() { blend.weight = 0 }
    function step1() { blend.weight = 1 }
    function step2() { blend.weight = 1.5; blend.weight = -0.5 }
    function step3() { blend.weight = NaN }
    function step4() { blend.weight = 0.5; blend.weight = 0.5000000000001 }
    function step5() { walkCycle.running = true; runCycle.running = true; return 3 }
    function step6() { blend.source2 = null; return 1 }
    function step7() { blend.source2 = waving; blend.weight = 0.75 }
    function step8() { blend.source1 = waving; blend.source2 = walking; return 2 }
    function step9() { blend.weight = Infinity; blend.weight = -Infinity }
    function step10() { blend.outputEnabled = false; blend.weight = 0.3; running.currentFrame = 10 }
    function step11() { blend.source2 = running; blend.outputEnabled = true }
    function step12() { walkCycle.running = false; runCycle.running = false; blend.source1 = null; blend.source2 = null }
}
