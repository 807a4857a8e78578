// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// A synchronizing BlendSpaceNode whose leaves' animations do not start at frame 0: each driven
// leaf is set to from + phase * (to - from). That expression is compiled with floating-point
// contraction, so where the compiler has fused multiply-add (32-bit ARM with NEON/VFPv4) the
// frames, and so the sampled values, differ in their last bits: the test expects this fixture
// to fail there until the arithmetic rounds alike on every target.
Item {
    TraceTarget { id: body }

    Timeline {
        id: walk
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 10 }
            Keyframe { frame: 100; value: 0 }
        }
    }
    Timeline {
        id: run
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 30 }
            Keyframe { frame: 100; value: 0 }
        }
    }

    TimelineAnimation { id: walkCycle; from: 10; to: 90; duration: 1000 }
    TimelineAnimation { id: runCycle; from: 20; to: 80; duration: 600 }

    TimelineAnimationNode { id: walking; timeline: walk; animation: walkCycle; currentFrame: 35 }
    TimelineAnimationNode { id: running; timeline: run; animation: runCycle; currentFrame: 70 }

    BlendSpaceNode {
        id: space
        sources: [walking, running]
        positions: [0, 1]
        value: 0.5
        synchronizing: true
        running: true
        outputEnabled: true
    }

    function step0() { return 3 }
    function step1() { space.value = 0.2; return 3 }
    function step2() { space.phase = 0.9; return 2 }
}
