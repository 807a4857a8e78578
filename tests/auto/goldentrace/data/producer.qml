// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// Producers written in C++ by hand: one that keeps a write order and one that never sets one
// (its target takes its writes in a hash's order: the trace sorts them), mixed with a leaf;
// tables that change keys, values of another type than the property's, an entry changed
// through frameData(), and writes into properties that have bindings.
Item {
    TraceTarget { id: body }
    TraceTarget { id: loose; unordered: true }
    TraceTarget { id: bound; x: body.y * 2; count: body.x }

    Timeline {
        id: motion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: body; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: body; property: "y"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 20 }
        }
        KeyframeGroup {
            target: loose; property: "count"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }
    TimelineAnimation { id: cycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimationNode { id: leaf; timeline: motion; animation: cycle; currentFrame: 50 }

    TraceProducer { id: ordered; ordered: true }
    TraceProducer { id: unordered }

    BlendAnimationNode { id: mixOrdered; source1: leaf; source2: ordered; weight: 0.5; outputEnabled: true }
    BlendAnimationNode { id: mixUnordered; source1: unordered; source2: leaf; weight: 0.5; outputEnabled: true }

    function step0() {
        ordered.publish([[body, "level", 0.5], [body, "x", 40], [body, "colour", "#804020"]])
    }
    function step1() {
        unordered.publish([[loose, "x", 1], [loose, "y", 2], [loose, "level", 3],
                           [loose, "count", 4], [loose, "flag", true], [loose, "text", "five"]])
    }
    function step2() { mixOrdered.weight = 0.25; mixUnordered.weight = 0.75 }
    function step3() {
        ordered.publish([[body, "x", 60], [body, "count", 7], [body, "y", 11, "int"]])
        unordered.publish([[loose, "x", 2], [loose, "count", 3], [loose, "position", Qt.vector3d(1, 2, 3)]])
    }
    function step4() { ordered.edit(body, "x", 80); ordered.edit(body, "rotation", Qt.quaternion(0, 1, 0, 0)) }
    function step5() { unordered.edit(loose, "x", 9); unordered.edit(loose, "area", Qt.rect(1, 2, 3, 4)) }
    function step6() { leaf.currentFrame = 75; mixUnordered.weight = 0 }
    function step7() { mixOrdered.source1 = unordered; mixUnordered.weight = 1 }
    function step8() { ordered.publish([]); unordered.publish([[loose, "x", 1.5, "float"]]) }
    function step9() { ordered.publish([[body, "text", "late"], [body, "x", 1]]); mixOrdered.weight = 0.5 }
    function step10() { mixOrdered.source2 = leaf; mixOrdered.source1 = ordered }
    function step11() { leaf.currentFrame = 20; ordered.publish([[bound, "x", 5, "int"], [bound, "count", 3]]) }
    function step12() { leaf.currentFrame = 30 }
}
