// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Masks by target (with and without descendants), by property and inverted, shared between a
// blend and an additive layer; their lists are assigned and edited, a target inside one is
// destroyed, and masks are swapped, cleared and destroyed while in use.
Item {
    Item {
        id: arm
        TraceTarget { id: hand }
    }
    TraceTarget { id: leg }
    TraceTarget { id: torso }

    Timeline {
        id: walkMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: hand; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            target: hand; property: "y"
            Keyframe { frame: 0; value: 5 }
            Keyframe { frame: 100; value: 15 }
        }
        KeyframeGroup {
            target: leg; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: torso; property: "colour"
            Keyframe { frame: 0; value: "#000000" }
            Keyframe { frame: 100; value: "#ffffff" }
        }
    }
    Timeline {
        id: waveMotion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: hand; property: "x"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 100; value: 200 }
        }
        KeyframeGroup {
            target: hand; property: "y"
            Keyframe { frame: 0; value: -5 }
            Keyframe { frame: 100; value: -15 }
        }
        KeyframeGroup {
            target: leg; property: "x"
            Keyframe { frame: 0; value: 50 }
            Keyframe { frame: 100; value: 60 }
        }
        KeyframeGroup {
            target: torso; property: "colour"
            Keyframe { frame: 0; value: "#ff0000" }
            Keyframe { frame: 100; value: "#0000ff" }
        }
        KeyframeGroup {
            target: leg; property: "y"
            Keyframe { frame: 0; value: 7 }
            Keyframe { frame: 100; value: 8 }
        }
    }

    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: waveCycle; from: 0; to: 100; duration: 1000 }

    TimelineAnimationNode { id: walking; timeline: walkMotion; animation: walkCycle; currentFrame: 40 }
    TimelineAnimationNode { id: waving; timeline: waveMotion; animation: waveCycle; currentFrame: 60 }

    PropertyMask { id: armOnly; targets: [arm]; descendants: true }
    PropertyMask { id: xOnly; targets: [hand, leg]; properties: ["x"] }
    PropertyMask { id: notTorso; targets: [torso]; inverted: true }

    BlendAnimationNode {
        id: blend
        source1: walking
        source2: waving
        weight: 0.5
        mask: armOnly
    }
    AdditiveAnimationNode {
        id: layer
        base: blend
        additive: waving
        weight: 0.1
        mask: xOnly
        outputEnabled: true
    }

    function step0() { blend.weight = 1; return 0 }
    function step1() { blend.weight = 0 }
    function step2() { blend.weight = 0.25; armOnly.descendants = false }
    function step3() { armOnly.targets.push(leg) }
    function step4() { xOnly.properties = ["y", "colour"]; xOnly.targets = [hand, torso] }
    function step5() { blend.mask = notTorso; layer.mask = notTorso }
    function step6() { notTorso.inverted = false }
    function step7() { notTorso.targets = [torso, hand]; notTorso.properties = ["colour", "x"]; walking.currentFrame = 80 }
    function step8() { blend.mask = xOnly; xOnly.properties = []; xOnly.targets = [arm]; xOnly.descendants = true }
    function step9() { Trace.destroy(leg); walking.currentFrame = 90 }
    function step10() { armOnly.targets = [torso]; blend.mask = armOnly; Trace.destroy(torso) }
    function step11() { walking.currentFrame = 95; return 1 }
    function step12() { Trace.destroy(armOnly); layer.mask = null; waving.currentFrame = 10 }
}
