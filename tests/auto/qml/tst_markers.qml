// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// Effective weights over every kind of node, and markers as a document declares them.
TestCase {
    id: testCase
    name: "Markers"

    Component {
        id: treeComponent

        Item {
            property alias blend: blend
            property alias additive: additive
            property alias mask: mask
            property real bound: a.effectiveWeight

            PropertyMask { id: mask }

            TimelineAnimationNode {
                id: a
                objectName: "a"
                animation: TimelineAnimation {}
                FrameMarker { name: "step"; frame: 10 }
                FrameMarker { name: "hit"; frame: 20 }
            }
            TimelineAnimationNode { id: b; objectName: "b"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: c; objectName: "c"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: d; objectName: "d"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: e; objectName: "e"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: f; objectName: "f"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: g; objectName: "g"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: h; objectName: "h"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: s; objectName: "s"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: n; objectName: "n"; animation: TimelineAnimation {} }
            TimelineAnimationNode { id: k; objectName: "k"; animation: TimelineAnimation {} }

            BlendAnimationNode { id: blend; objectName: "blend"; source1: a; source2: b; weight: 0.25 }
            AdditiveAnimationNode {
                id: additive
                objectName: "additive"
                base: blend; additive: c; reference: d; weight: 0.5
            }
            SelectorNode {
                objectName: "selector"
                sources: [additive, e]
                outputEnabled: true
            }
            // Both inputs of one blend; one leaf under two outputs; one under none.
            BlendAnimationNode { source1: f; source2: f; weight: 0.3; outputEnabled: true }
            BlendAnimationNode { source1: h; source2: g; weight: 0.2; outputEnabled: true }
            BlendAnimationNode { source1: g; source2: h; weight: 0.4; outputEnabled: true }
            BlendAnimationNode { source1: n }
            // Two branches that meet again: 0.8 * 0.75 + 0.6 * 0.25.
            BlendAnimationNode { id: left; source1: k; weight: 0.2 }
            BlendAnimationNode { id: right; source2: k; weight: 0.6 }
            BlendAnimationNode { source1: left; source2: right; weight: 0.25; outputEnabled: true }
            BlendSpaceNode {
                objectName: "space"
                sources: [s, h]
                positions: [0, 1]
                value: 0.25
                outputEnabled: true
                onMarkerReached: (marker, weight) => {}
            }
        }
    }

    Component {
        id: playingComponent

        Item {
            id: scene
            property int reached: 0

            Timeline { id: timeline; startFrame: 0; endFrame: 100 }
            TimelineAnimationNode {
                id: leaf
                timeline: timeline
                animation: TimelineAnimation { from: 0; to: 100; duration: 1000; running: true }
                FrameMarker { frame: 0; onReached: scene.reached += 1 }
            }
            BlendAnimationNode { source1: leaf; weight: 0; outputEnabled: true }
        }
    }

    // The animation starts as the document completes: the marker on its first frame is reached.
    function test_aClipStartedFromItsFirstFrame() {
        const scene = createTemporaryObject(playingComponent, testCase)
        compare(scene.reached, 1)
        wait(50)
        compare(scene.reached, 1)
    }

    function test_effectiveWeight_data() {
        return [
            { tag: "source1 of a blend at 0.25", node: "a", expected: 0.75 },
            { tag: "source2 of a blend at 0.25", node: "b", expected: 0.25 },
            { tag: "source1 at or below 0", weight: -1, node: "a", expected: 1 },
            { tag: "source2 at or below 0", weight: -1, node: "b", expected: 0 },
            { tag: "source2 at or above 1", weight: 2, node: "b", expected: 1 },
            { tag: "a mask changes no share", masked: true, node: "a", expected: 0.75 },
            { tag: "the base of an additive node", node: "blend", expected: 1 },
            { tag: "the additive input", node: "c", expected: 0.5 },
            { tag: "an additive weight at or below 0", added: -1, node: "c", expected: 0 },
            { tag: "the reference", node: "d", expected: 0 },
            { tag: "a selector at rest", node: "additive", expected: 1 },
            { tag: "a selector's other source", node: "e", expected: 0 },
            { tag: "a node with its output on", node: "selector", expected: 1 },
            { tag: "summed over the paths", node: "f", expected: 1 },
            { tag: "summed over branches that meet", node: "k", expected: 0.75 },
            { tag: "the largest over the outputs", node: "g", expected: 0.6 },
            { tag: "a blend space's share", node: "s", expected: 0.75 },
            { tag: "no output at or above", node: "n", expected: 0 }
        ]
    }

    // Each node's weight is read before the change too: a weight kept from before is not read.
    function test_effectiveWeight(data) {
        const tree = createTemporaryObject(treeComponent, testCase)
        for (const name of ["a", "b", "c", "d", "e", "f", "g", "k", "n", "s", "blend", "additive"])
            findChild(tree, name).effectiveWeight
        if (data.weight !== undefined)
            tree.blend.weight = data.weight
        if (data.added !== undefined)
            tree.additive.weight = data.added
        if (data.masked)
            tree.blend.mask = tree.mask
        const node = findChild(tree, data.node)
        fuzzyCompare(node.effectiveWeight, data.expected, 1e-12)
    }

    function test_aBindingFollows() {
        const tree = createTemporaryObject(treeComponent, testCase)
        compare(tree.bound, 0.75)
        tree.blend.weight = 0.5
        tryCompare(tree, "bound", 0.5)
        tree.blend.source1 = null
        tryCompare(tree, "bound", 0)
    }

    function test_declaredMarkers() {
        const tree = createTemporaryObject(treeComponent, testCase)
        const leaf = findChild(tree, "a")
        compare(leaf.markers.length, 2)
        compare(leaf.markers[1].name, "hit")
        compare(leaf.markers[0].enabled, true)
        compare(leaf.markerWeightThreshold, 0)
        leaf.markers[0].destroy()
        tryCompare(leaf.markers, "length", 1)
    }
}
