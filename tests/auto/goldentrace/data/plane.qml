// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// A 2D blend space over five motions: the value inside, on an edge, on a point and outside the
// hull; positions moved and duplicated; sync at a speed and an offset; markers merged across
// the mixed leaves.
Item {
    component Motion: Timeline {
        id: motion
        property QtObject target
        property real x0
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: motion.target; property: "x"
            Keyframe { frame: 0; value: motion.x0 }
            Keyframe { frame: 100; value: motion.x0 + 40 }
        }
    }

    TraceTarget { id: figure }

    Motion { id: idle; target: figure; x0: 0 }
    Motion { id: north; target: figure; x0: 100 }
    Motion { id: east; target: figure; x0: 200 }
    Motion { id: south; target: figure; x0: 300 }
    Motion { id: west; target: figure; x0: 400 }

    TimelineAnimation { id: idleCycle; from: 0; to: 100; duration: 320 }
    TimelineAnimation { id: northCycle; from: 0; to: 100; duration: 160 }
    TimelineAnimation { id: eastCycle; from: 0; to: 100; duration: 192 }
    TimelineAnimation { id: southCycle; from: 0; to: 100; duration: 160 }
    TimelineAnimation { id: westCycle; from: 0; to: 100; duration: 192 }

    TimelineAnimationNode { id: idleNode; timeline: idle; animation: idleCycle; FrameMarker { name: "step"; frame: 50 } }
    TimelineAnimationNode { id: northNode; timeline: north; animation: northCycle; FrameMarker { name: "step"; frame: 50 } }
    TimelineAnimationNode { id: eastNode; timeline: east; animation: eastCycle; FrameMarker { name: "step"; frame: 50 } }
    TimelineAnimationNode { id: southNode; timeline: south; animation: southCycle }
    TimelineAnimationNode { id: westNode; timeline: west; animation: westCycle }

    BlendSpace2DNode {
        id: plane
        sources: [idleNode, northNode, eastNode, southNode, westNode]
        positions: [Qt.point(0, 0), Qt.point(0, 1), Qt.point(1, 0), Qt.point(0, -1), Qt.point(-1, 0)]
        value: Qt.point(0.25, 0.25)
        mergeMarkers: true
        outputEnabled: true
    }

    function step0() { plane.value = Qt.point(0.5, 0.5); return 1 }
    function step1() { plane.value = Qt.point(1, 0); return 1 }
    function step2() { plane.value = Qt.point(3, 3); return 1 }
    function step3() { plane.value = Qt.point(-0.2, 0.1); plane.synchronizing = true; plane.running = true; return 6 }
    function step4() { plane.speed = 2; plane.cycleOffset = 0.25; return 6 }
    function step5() { plane.speed = -1; return 6 }
    function step6() { plane.positions = [Qt.point(0, 0), Qt.point(0, 1), Qt.point(0, 1), Qt.point(0, -1), Qt.point(-1, 0)]; return 2 }
    function step7() { plane.value = Qt.point(NaN, 0); return 1 }
    function step8() { plane.sources = [idleNode, northNode]; return 2 }
    function step9() { Trace.destroy(northNode); return 2 }
}
