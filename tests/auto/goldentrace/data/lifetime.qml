// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Objects destroyed under a working tree: a target while its keys sit in every table, a
// keyframe group, a timeline, an animation, a leaf, a blend in the middle of the tree; and
// objects made by script and destroyed through QML's posted destroy().
Item {
    id: root
    TraceTarget { id: body }
    TraceTarget { id: prop }

    Timeline {
        id: first
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: prop; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            id: doomedGroup
            target: body; property: "level"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 1 }
        }
    }
    Timeline {
        id: second
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 1000 }
            Keyframe { frame: 100; value: 2000 }
        }
        KeyframeGroup {
            target: prop; property: "y"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 20 }
        }
    }

    TimelineAnimation { id: firstCycle; from: 0; to: 100; duration: 160; loops: Animation.Infinite }
    TimelineAnimation { id: secondCycle; from: 0; to: 100; duration: 320; loops: Animation.Infinite }
    TimelineAnimation { id: thirdCycle; from: 0; to: 100; duration: 480 }

    TimelineAnimationNode { id: leaf1; timeline: first; animation: firstCycle; currentFrame: 50 }
    TimelineAnimationNode { id: leaf2; timeline: second; animation: secondCycle; currentFrame: 50 }
    TimelineAnimationNode { id: leaf3; timeline: second; animation: thirdCycle; currentFrame: 25 }

    BlendAnimationNode { id: middle; source1: leaf1; source2: leaf2; weight: 0.5 }
    BlendAnimationNode { id: top; source1: middle; source2: leaf3; weight: 0.25; outputEnabled: true }

    property var made: []
    Component {
        id: nodeComponent
        BlendAnimationNode { objectName: "madeBlend"; weight: 0.5 }
    }
    Component {
        id: targetComponent
        TraceTarget { objectName: "madeTarget" }
    }
    Component {
        id: groupComponent
        KeyframeGroup {
            property: "y"
            Keyframe { frame: 0; value: -3 }
            Keyframe { frame: 100; value: 3 }
        }
    }

    function step0() { Trace.destroy(prop); leaf1.currentFrame = 60 }
    function step1() { top.weight = 0.75; return 1 }
    function step2() { Trace.destroy(doomedGroup); leaf1.currentFrame = 70 }
    function step3() { firstCycle.running = true; secondCycle.running = true; return 2 }
    function step4() { Trace.destroy(firstCycle); return 2 }
    function step5() { Trace.destroy(first); leaf1.currentFrame = 10; leaf2.currentFrame = 10 }
    function step6() { Trace.destroy(leaf1); return 1 }
    function step7() { Trace.destroy(middle); top.weight = 0.5; return 1 }
    function step8() {
        const blend = nodeComponent.createObject(root, { source1: leaf2, source2: leaf3 })
        const target = targetComponent.createObject(root)
        const group = groupComponent.createObject(second, { target: target })
        second.keyframeGroups.push(group)
        made = [blend, target, group]
        top.source1 = blend
        leaf2.currentFrame = 40
    }
    function step9() { leaf3.currentFrame = 60; return 1 }
    function step10() { made[1].destroy(); Trace.note("target destroy() posted"); leaf2.currentFrame = 45 }
    function step11() { made[0].destroy(); leaf2.currentFrame = 55; return 1 }
    function step12() { Trace.destroy(body); top.weight = 0; leaf3.currentFrame = 5 }
}
