// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// One leaf writing every kind of value: its animation runs, its frame is set by hand, its
// timeline and animation are replaced and cleared, its output is switched off and on.
Item {
    TraceTarget { id: body }

    Timeline {
        id: motion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 60; value: 30; easing.type: Easing.InOutQuad }
            Keyframe { frame: 100; value: -12.5 }
        }
        KeyframeGroup {
            target: body; property: "level"
            Keyframe { frame: 0; value: 0.25 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: body; property: "count"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 7 }
        }
        KeyframeGroup {
            target: body; property: "flag"
            Keyframe { frame: 0; value: false }
            Keyframe { frame: 50; value: true }
        }
        KeyframeGroup {
            target: body; property: "colour"
            Keyframe { frame: 0; value: "#102030" }
            Keyframe { frame: 100; value: "#f0e0d0" }
        }
        KeyframeGroup {
            target: body; property: "position"
            Keyframe { frame: 0; value: Qt.vector3d(0, 1, 2) }
            Keyframe { frame: 100; value: Qt.vector3d(3, 7, -5) }
        }
        KeyframeGroup {
            target: body; property: "rotation"
            Keyframe { frame: 0; value: Qt.quaternion(1, 0, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.7071, 0, 0.7071, 0) }
        }
        KeyframeGroup {
            target: body; property: "area"
            Keyframe { frame: 0; value: Qt.rect(0, 0, 10, 10) }
            Keyframe { frame: 100; value: Qt.rect(5, -5, 20, 40) }
        }
    }
    Timeline {
        id: other
        startFrame: 0; endFrame: 10
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 10; value: 200 }
        }
    }

    TimelineAnimation { id: cycle; from: 0; to: 100; duration: 160; loops: 2 }
    TimelineAnimation { id: brief; from: 0; to: 10; duration: 48 }

    TimelineAnimationNode {
        id: leaf
        timeline: motion
        animation: cycle
        currentFrame: 20
        outputEnabled: true
    }

    function step0() { leaf.currentFrame = 50 }
    function step1() { leaf.currentFrame = 50.000000000001 }
    function step2() { cycle.running = true; return 12 }
    function step3() { leaf.currentFrame = -10; leaf.currentFrame = 130 }
    function step4() { leaf.outputEnabled = false; leaf.currentFrame = 75 }
    function step5() { leaf.outputEnabled = true }
    function step6() { leaf.timeline = other }
    function step7() { leaf.animation = brief; brief.running = true; return 4 }
    function step8() { leaf.animation = null; leaf.currentFrame = 5 }
    function step9() { leaf.timeline = null; leaf.currentFrame = 6 }
    function step10() { leaf.timeline = motion; leaf.animation = cycle; leaf.currentFrame = Infinity }
    function step11() { leaf.currentFrame = NaN }
}
