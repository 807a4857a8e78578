// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// Mistakes a QML author makes with bindings and Loaders: none of them may take the app down.
TestCase {
    id: testCase
    name: "Robustness"

    Component {
        id: cycleComponent

        Item {
            property alias self: self
            property alias first: first
            property alias second: second
            BlendAnimationNode { id: self; source1: self }
            BlendAnimationNode { id: first; source1: second }
            BlendAnimationNode { id: second; source2: first }
        }
    }

    function test_cyclesFromBindingsAreRefused() {
        ignoreWarning(/refusing source1: the tree would contain a cycle/)
        ignoreWarning(/refusing source[12]: the tree would contain a cycle/)
        const scene = createTemporaryObject(cycleComponent, testCase)
        verify(scene)
        compare(scene.self.source1, null)
        // Whichever binding ran second was refused: exactly one of the two edges exists.
        verify((scene.first.source1 === scene.second) !== (scene.second.source2 === scene.first))
        scene.self.weight = 0.75
        scene.first.weight = 0.25
        scene.second.weight = 0.25
    }

    Item { id: box }
    Timeline {
        id: boxTimeline
        startFrame: 0; endFrame: 10
        KeyframeGroup {
            target: box; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 10; value: 10 }
        }
    }
    TimelineAnimation { id: boxAnimation; from: 0; to: 10; duration: 50 }

    Loader {
        id: loader
        active: false
        sourceComponent: TimelineAnimationNode { timeline: boxTimeline; animation: boxAnimation }
    }

    function test_unloadedNodeLetsGoOfTheAnimation() {
        loader.active = true
        compare(boxAnimation.target, loader.item)
        loader.active = false
        tryCompare(boxAnimation, "target", null)
        boxAnimation.running = true
        tryCompare(boxAnimation, "running", false)
    }
}
