// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// A BlendSpaceNode without synchronizing: the value between, on and beyond the points, not a
// number; positions shared by two points, not finite, and lists of different lengths; the
// sources edited in place, one destroyed, and a cycle refused.
Item {
    component Pose: Timeline {
        id: pose
        property QtObject target
        property real x0
        property vector3d p0
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: pose.target; property: "x"
            Keyframe { frame: 0; value: pose.x0 }
            Keyframe { frame: 100; value: pose.x0 * 2 + 1 }
        }
        KeyframeGroup {
            target: pose.target; property: "position"
            Keyframe { frame: 0; value: pose.p0 }
            Keyframe { frame: 100; value: pose.p0.times(-1) }
        }
    }

    TraceTarget { id: body }

    Pose { id: idle; target: body; x0: 0; p0: Qt.vector3d(0, 0, 1) }
    Pose { id: walk; target: body; x0: 10; p0: Qt.vector3d(1, 2, 3) }
    Pose { id: run; target: body; x0: 30; p0: Qt.vector3d(-4, 0.5, 9) }
    Pose { id: sprint; target: body; x0: 70; p0: Qt.vector3d(7, 7, -7) }

    TimelineAnimation { id: idleCycle; from: 0; to: 100; duration: 2400 }
    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: runCycle; from: 0; to: 100; duration: 600 }
    TimelineAnimation { id: sprintCycle; from: 0; to: 100; duration: 400 }

    TimelineAnimationNode { id: idling; timeline: idle; animation: idleCycle; currentFrame: 10 }
    TimelineAnimationNode { id: walking; timeline: walk; animation: walkCycle; currentFrame: 20 }
    TimelineAnimationNode { id: running; timeline: run; animation: runCycle; currentFrame: 30 }
    TimelineAnimationNode { id: sprinting; timeline: sprint; animation: sprintCycle; currentFrame: 40 }

    BlendSpaceNode {
        id: space
        sources: [idling, walking, running]
        positions: [0, 1, 2]
        value: 0.5
        outputEnabled: true
    }
    BlendAnimationNode { id: above; source1: space; source2: sprinting; weight: 0 }

    function step0() { space.value = 1.25; walking.currentFrame = 50; idling.currentFrame = 60 }
    function step1() { space.value = 2; space.value = 3.5; space.value = -1 }
    function step2() { space.value = NaN; space.value = 1 }
    function step3() { space.positions = [0, 1, 1, 2]; space.sources.push(sprinting) }
    function step4() { space.value = 0.999; space.value = 1.5 }
    function step5() { space.positions = [0, 1, 2] }
    function step6() { return 1 }
    function step7() { space.positions = [0, Infinity, 2, 3]; space.value = 2.5 }
    function step8() { space.sources[1] = sprinting; space.positions = [0, 1, 2, 3]; space.value = 0.75 }
    function step9() { space.sources = [idling, walking, above, running] }
    function step10() { Trace.destroy(walking); space.value = 0.4 }
    function step11() { space.value = 2.5; running.currentFrame = 90; sprinting.currentFrame = 90 }
    function step12() { space.sources = [running]; space.positions = [5]; space.value = 0 }
    function step13() { space.sources = []; space.positions = [] }
}
