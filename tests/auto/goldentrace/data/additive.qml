// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// An AdditiveAnimationNode over every kind of value, without a reference and then with one:
// weights within, beyond and below the range, not a number; the reference holding fewer
// properties than the additive; inputs replaced and cleared; a mask.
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
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#646464" }
            Keyframe { frame: 100; value: "#c8c8c8" }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(1, 0, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.7071, 0, 0.7071, 0) }
        }
        KeyframeGroup {
            target: body; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(1, 2, 3) }
            Keyframe { frame: 100; value: Qt.vector3d(2, 4, 6) }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: body; property: "area"
            Keyframe { frame: 0; value: Qt.rect(10, 20, 30, 40) }
            Keyframe { frame: 100; value: Qt.rect(0, 0, 1, 1) }
        }
        KeyframeGroup {
            target: body; property: "flag"
            Keyframe { frame: 0; value: true }
            Keyframe { frame: 100; value: true }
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
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#969696" }
            Keyframe { frame: 100; value: "#fafafa" }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(0.9659, 0.2588, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.8660, 0.5, 0, 0) }
        }
        KeyframeGroup {
            target: body; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(0, 1, -1) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 2, -2) }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 3 }
            Keyframe { frame: 100; value: 6 }
        }
        KeyframeGroup {
            target: body; property: "area"
            Keyframe { frame: 0; value: Qt.rect(1, 2, 3, 4) }
            Keyframe { frame: 100; value: Qt.rect(2, 4, 6, 8) }
        }
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 5 }
            Keyframe { frame: 100; value: 6 }
        }
    }
    Timeline {
        id: rest
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(0.9962, 0.0872, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.9962, 0.0872, 0, 0) }
        }
        KeyframeGroup {
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#646432" }
            Keyframe { frame: 100; value: "#646432" }
        }
    }

    TimelineAnimation { id: poseCycle; from: 0; to: 100; duration: 800 }
    TimelineAnimation { id: nodCycle; from: 0; to: 100; duration: 300; loops: Animation.Infinite }
    TimelineAnimation { id: restCycle; from: 0; to: 100; duration: 300 }

    TimelineAnimationNode { id: posing; timeline: pose; animation: poseCycle; currentFrame: 50 }
    TimelineAnimationNode { id: nodding; timeline: nod; animation: nodCycle; currentFrame: 50 }
    TimelineAnimationNode { id: resting; timeline: rest; animation: restCycle; currentFrame: 0 }

    PropertyMask { id: colourOnly; targets: [body]; properties: ["colour", "count"] }

    AdditiveAnimationNode {
        id: layer
        base: posing
        additive: nodding
        weight: 1
        outputEnabled: true
    }

    function step0() { layer.weight = 0.5 }
    function step1() { layer.weight = 1.5 }
    function step2() { layer.weight = 0; layer.weight = -1 }
    function step3() { layer.weight = NaN; layer.weight = 1 }
    function step4() { layer.reference = resting }
    function step5() { layer.weight = 0.5; nodCycle.running = true; return 3 }
    function step6() { layer.mask = colourOnly; return 1 }
    function step7() { colourOnly.inverted = true; nodCycle.running = false }
    function step8() { layer.mask = null; layer.reference = null; layer.weight = 3 }
    function step9() { layer.weight = 2; layer.additive = resting; layer.reference = nodding }
    function step10() { layer.additive = null }
    function step11() { layer.base = nodding; layer.additive = posing }
    function step12() { layer.base = null }
}
