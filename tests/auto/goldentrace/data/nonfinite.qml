// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Weights that make values infinite or not a number. An infinite additive weight makes
// not-a-number components from 0 * infinity and infinity - infinity: x86-64 produces that NaN
// with its sign bit set, 32-bit ARM without, so the bits differ; and the integer rule's float
// result, infinite, is converted for an int property by Qt with an out-of-range conversion that
// gives 0 on x86-64 and -1 on ARM. The test expects this fixture to fail on ARM until both
// are made alike.
Item {
    TraceTarget { id: body }

    Timeline {
        id: pose
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: body; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(1, 2, 3) }
            Keyframe { frame: 100; value: Qt.vector3d(2, 4, 6) }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(1, 0, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.7071, 0, 0.7071, 0) }
        }
        KeyframeGroup {
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#646464" }
            Keyframe { frame: 100; value: "#c8c8c8" }
        }
    }
    Timeline {
        id: nod
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 3 }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 3 }
            Keyframe { frame: 100; value: 6 }
        }
        KeyframeGroup {
            target: body; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(0, 1, -1) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 2, -2) }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(0.9659, 0.2588, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.8660, 0.5, 0, 0) }
        }
        KeyframeGroup {
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#969696" }
            Keyframe { frame: 100; value: "#fafafa" }
        }
    }

    TimelineAnimation { id: poseCycle; from: 0; to: 100; duration: 800 }
    TimelineAnimation { id: nodCycle; from: 0; to: 100; duration: 300 }

    TimelineAnimationNode { id: posing; timeline: pose; animation: poseCycle; currentFrame: 50 }
    TimelineAnimationNode { id: nodding; timeline: nod; animation: nodCycle; currentFrame: 50 }

    AdditiveAnimationNode { id: layer; base: posing; additive: nodding; weight: 1; outputEnabled: true }
    BlendAnimationNode { id: blend; source1: posing; source2: nodding; weight: 0.5 }

    function step0() { layer.weight = Infinity }
    function step1() { layer.weight = -Infinity; layer.weight = NaN }
    function step2() { layer.outputEnabled = false; blend.outputEnabled = true; blend.weight = NaN }
    function step3() { blend.weight = Infinity; blend.weight = 0.5 }
}
