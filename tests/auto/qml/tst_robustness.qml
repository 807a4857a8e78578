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

    Component { id: blendComponent; BlendAnimationNode {} }
    Component { id: additiveComponent; AdditiveAnimationNode {} }
    Component { id: spaceComponent; BlendSpaceNode {} }
    Component { id: planeComponent; BlendSpace2DNode {} }
    Component { id: shotComponent; OneShotNode {} }
    Component { id: selectorComponent; SelectorNode {} }
    Component { id: markerComponent; FrameMarker {} }
    Component {
        id: leafComponent
        TimelineAnimationNode { animation: TimelineAnimation {} }
    }

    // Every real property of every node kind, from one value to another: equal infinities are
    // no change, anything else between non-finite values is one, NaN included. A point's
    // coordinates each follow the rule, the other one staying 0.
    function test_nonFiniteValuesCompareByOneRule_data() {
        const properties = [
            ["BlendAnimationNode", blendComponent, "weight"],
            ["AdditiveAnimationNode", additiveComponent, "weight"],
            ["BlendSpaceNode", spaceComponent, "value"],
            ["BlendSpace2DNode", planeComponent, "value", "x"],
            ["BlendSpace2DNode", planeComponent, "value", "y"],
            ["SelectorNode", selectorComponent, "crossfadeDuration"],
            ["OneShotNode", shotComponent, "fadeIn"],
            ["OneShotNode", shotComponent, "fadeOut"],
            ["TimelineAnimationNode", leafComponent, "currentFrame"],
            ["TimelineAnimationNode", leafComponent, "markerWeightThreshold"],
            ["FrameMarker", markerComponent, "frame"]
        ]
        const steps = [
            [Infinity, Infinity, false], [-Infinity, -Infinity, false],
            [Infinity, -Infinity, true], [-Infinity, Infinity, true], [1, Infinity, true],
            [Infinity, 1, true], [NaN, Infinity, true], [Infinity, NaN, true], [NaN, NaN, true]
        ]
        let rows = []
        for (const [kind, component, property, coordinate] of properties) {
            const name = coordinate ? property + "." + coordinate : property
            for (const [from, to, changes] of steps) {
                rows.push({ tag: kind + "." + name + ": " + from + " to " + to,
                            component: component, property: property, coordinate: coordinate,
                            from: from, to: to, changes: changes })
            }
        }
        return rows
    }

    function test_nonFiniteValuesCompareByOneRule(data) {
        const node = createTemporaryObject(data.component, testCase)
        verify(node)
        const value = real => data.coordinate === "x" ? Qt.point(real, 0)
                            : data.coordinate === "y" ? Qt.point(0, real) : real
        const read = () => data.coordinate ? node[data.property][data.coordinate]
                                            : node[data.property]
        node[data.property] = value(data.from)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: node, signalName: data.property + "Changed" })
        node[data.property] = value(data.to)
        compare(spy.count, data.changes ? 1 : 0)
        if (isNaN(data.to))
            verify(isNaN(read()))
        else
            compare(read(), data.to)
    }

    Component { id: spyComponent; SignalSpy {} }
}
