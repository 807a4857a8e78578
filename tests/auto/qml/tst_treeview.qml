// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// Snapshots of trees as an application declares them: every kind of node, a node reached by
// two paths, nodes destroyed and a cycle refused.
TestCase {
    id: testCase
    name: "Inspector"

    BlendTreeInspector { id: inspector }

    component Mix: BlendAnimationNode {
        property real extra
    }

    Component {
        id: treeComponent

        Item {
            id: scene
            property alias root: root
            property alias walkLeaf: walkLeaf
            property alias stepLeaf: stepLeaf
            property alias walk: walk
            property BlendAnimationNode blend: BlendAnimationNode {
                source1: selector
                weight: 0.3
            }
            property TimelineAnimationNode bare: TimelineAnimationNode {
                objectName: "bare"
                timeline: stepTimeline
            }

            Item {
                id: figure
                property real a
                property real b
                property real c
            }
            Timeline {
                id: walkTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup {
                    target: figure; property: "a"
                    Keyframe { frame: 0; value: 0 }
                    Keyframe { frame: 100; value: 10 }
                }
                KeyframeGroup {
                    target: figure; property: "b"
                    Keyframe { frame: 0; value: 0 }
                    Keyframe { frame: 100; value: 10 }
                }
            }
            Timeline {
                id: stepTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup {
                    target: figure; property: "b"
                    Keyframe { frame: 0; value: 5 }
                    Keyframe { frame: 100; value: 5 }
                }
                KeyframeGroup {
                    target: figure; property: "c"
                    Keyframe { frame: 0; value: 1 }
                    Keyframe { frame: 100; value: 3 }
                }
            }
            TimelineAnimation { id: walk; from: 0; to: 100; duration: 1000 }
            TimelineAnimation { id: step; from: 20; to: 60; duration: 500 }

            TimelineAnimationNode {
                id: walkLeaf
                timeline: walkTimeline; animation: walk; currentFrame: 25
            }
            TimelineAnimationNode {
                id: stepLeaf
                timeline: stepTimeline; animation: step; currentFrame: 30
            }
            BlendSpaceNode {
                id: space
                sources: [walkLeaf, stepLeaf]
                positions: [0, 1]
                value: 0.25
            }
            SelectorNode {
                id: selector
                objectName: "chooser"
                sources: [space, scene.bare]
            }
            AdditiveAnimationNode {
                id: root
                base: scene.blend
                additive: stepLeaf
                weight: 0.5
                outputEnabled: true
            }
        }
    }

    function keys(object) {
        return Object.keys(object).sort().join(",")
    }

    function test_everyKind() {
        const scene = createTemporaryObject(treeComponent, testCase)
        verify(scene)
        const tree = inspector.snapshot(scene.root)

        compare(tree.kind, "AdditiveAnimationNode")
        compare(tree.id, "root")
        compare(tree.objectName, "")
        compare(tree.outputEnabled, true)
        compare(tree.sampled, true)
        compare(tree.propertyCount, 3)
        compare(tree.weight, 0.5)
        compare(tree.inputs.length, 3)
        compare(tree.inputs[2], null) // reference

        const blend = tree.inputs[0]
        compare(blend.kind, "BlendAnimationNode")
        compare(blend.id, "blend") // the engine names an object by the property it is declared on
        compare(blend.weight, 0.3)
        compare(blend.outputEnabled, false)
        compare(blend.inputs.length, 2)
        compare(blend.inputs[1], null)

        const selector = blend.inputs[0]
        compare(selector.kind, "SelectorNode")
        compare(selector.objectName, "chooser")
        compare(selector.currentIndex, 0)
        compare(selector.fading, false)
        compare(selector.weights, [1, 0])
        compare(selector.inputs.length, 2)
        compare(selector.inputs[1].objectName, "bare")

        const space = selector.inputs[0]
        compare(space.kind, "BlendSpaceNode")
        compare(space.value, 0.25)
        compare(space.weights, [0.75, 0.25])
        compare(space.phase, 0)
        compare(space.synchronizing, false)

        const walkLeaf = space.inputs[0]
        compare(walkLeaf.kind, "TimelineAnimationNode")
        compare(walkLeaf.id, "walkLeaf")
        compare(walkLeaf.frame, 25)
        compare(walkLeaf.from, 0)
        compare(walkLeaf.to, 100)
        compare(walkLeaf.phase, 0.25)
        compare(walkLeaf.propertyCount, 2)
        verify(!("inputs" in walkLeaf))
        verify(!("shared" in walkLeaf))
        verify(!("weight" in walkLeaf))

        // Reached again: in full at its first place, as a reference at the later one.
        const stepLeaf = space.inputs[1]
        compare(stepLeaf.shared, true)
        compare(stepLeaf.from, 20)
        compare(stepLeaf.to, 60)
        compare(stepLeaf.phase, 0.25)
        compare(keys(tree.inputs[1]), "id,kind,objectName,shared")
        compare(tree.inputs[1].id, "stepLeaf")
        compare(tree.inputs[1].shared, true)
    }

    function test_leafWithoutAnimationAndNodeNeverComputed() {
        const scene = createTemporaryObject(treeComponent, testCase)
        const leaf = inspector.snapshot(scene.walkLeaf)
        scene.walkLeaf.animation = null
        const bare = inspector.snapshot(scene.walkLeaf)
        compare(bare.frame, leaf.frame)
        verify(!("from" in bare) && !("to" in bare) && !("phase" in bare))

        const lone = createTemporaryQmlObject("import Morvane; BlendSpaceNode {}", testCase)
        const empty = inspector.snapshot(lone)
        compare(empty.sampled, false)
        verify(!("propertyCount" in empty))
        compare(empty.inputs, [])
        compare(empty.weights, [])
    }

    function test_emptyTree() {
        compare(keys(inspector.snapshot(null)), "")
        compare(inspector.text(null), "")
        inspector.node = null
        compare(inspector.node, null)
    }

    // A type declared in QML shows the registered type below it.
    function test_documentTypeShowsItsRegisteredBase() {
        const mix = createTemporaryObject(mixComponent, testCase)
        compare(inspector.snapshot(mix).kind, "BlendAnimationNode")
    }

    Component {
        id: mixComponent
        Mix { extra: 1 }
    }

    function test_destroyedNodes() {
        const scene = createTemporaryObject(treeComponent, testCase)
        const shown = createTemporaryObject(inspectorComponent, testCase, { node: scene.root })
        scene.stepLeaf.destroy()
        wait(0)
        const tree = inspector.snapshot(scene.root)
        compare(tree.inputs[1], null)
        const space = tree.inputs[0].inputs[0].inputs[0]
        compare(space.inputs.length, 2)
        compare(space.inputs[0].id, "walkLeaf")
        compare(space.inputs[1], null)
        verify(!("shared" in tree.inputs[0]))

        scene.destroy()
        wait(0)
        compare(shown.node, null)
    }

    Component {
        id: inspectorComponent
        BlendTreeInspector {}
    }

    function test_refusedCycle() {
        const scene = createTemporaryObject(treeComponent, testCase)
        const before = inspector.text(scene.root).split("\n")
        verify(!("warned" in inspector.snapshot(scene.blend)))
        ignoreWarning(/refusing source2: the tree would contain a cycle/)
        scene.blend.source2 = scene.root
        const after = inspector.text(scene.root).split("\n")
        compare(after.length, before.length)
        compare(after[1], before[1] + " warned=true")
        compare(inspector.snapshot(scene.blend).warned, true)
        compare(inspector.snapshot(scene.blend).inputs[1], null)
    }

    Component {
        id: unnamedComponent
        BlendAnimationNode {}
    }

    // Stable from run to run: a node with neither id nor objectName is named by its kind and
    // a number in walk order, the same at each of its places.
    function test_text() {
        const scene = createTemporaryObject(treeComponent, testCase)
        const unnamed = createTemporaryObject(unnamedComponent, testCase)
        unnamed.source1 = scene.bare
        unnamed.source2 = scene.bare
        scene.root.reference = unnamed
        scene.blend.source2 = unnamed
        const lines = inspector.text(scene.root).split("\n")
        compare(lines, [
            "AdditiveAnimationNode root outputEnabled=true sampled=true propertyCount=3 weight=0.5",
            "  BlendAnimationNode blend outputEnabled=false sampled=true propertyCount=3 weight=0.3",
            "    SelectorNode selector outputEnabled=false sampled=true propertyCount=3 weights=[1, 0] currentIndex=0 fading=false",
            "      BlendSpaceNode space outputEnabled=false sampled=true propertyCount=3 value=0.25 weights=[0.75, 0.25] phase=0 synchronizing=false",
            "        TimelineAnimationNode walkLeaf outputEnabled=false sampled=true propertyCount=2 frame=25 from=0 to=100 phase=0.25",
            "        TimelineAnimationNode stepLeaf outputEnabled=false sampled=true propertyCount=2 frame=30 from=20 to=60 phase=0.25 shared=true",
            "      TimelineAnimationNode bare outputEnabled=false sampled=false frame=-1 shared=true",
            "    BlendAnimationNode#1 outputEnabled=false sampled=false weight=0.5 shared=true",
            "      TimelineAnimationNode bare shared=true",
            "      TimelineAnimationNode bare shared=true",
            "  TimelineAnimationNode stepLeaf shared=true",
            "  BlendAnimationNode#1 shared=true",
            ""
        ])
    }

    Component {
        id: shotComponent
        Item {
            property alias shot: shot
            property alias plane: plane
            Item { id: body; property real a }
            Timeline {
                id: plain
                startFrame: 0; endFrame: 100
                KeyframeGroup {
                    target: body; property: "a"
                    Keyframe { frame: 0; value: 0 }
                    Keyframe { frame: 100; value: 10 }
                }
            }
            TimelineAnimation { id: once; from: 0; to: 100; duration: 500 }
            TimelineAnimationNode { id: near; timeline: plain; animation: once; currentFrame: 10 }
            TimelineAnimationNode { id: far; timeline: plain; animation: once; currentFrame: 90 }
            TimelineAnimationNode { id: wave; timeline: plain; animation: once }
            BlendSpace2DNode {
                id: plane
                sources: [near, far]
                positions: [Qt.point(0, 0), Qt.point(1, 0)]
                value: Qt.point(0.25, 0)
            }
            OneShotNode { id: shot; base: plane; shot: wave; outputEnabled: true }
        }
    }

    // The kinds that came later: a one-shot at rest over a 2D space, with effective weights.
    function test_oneShotOverAPlane() {
        const scene = createTemporaryObject(shotComponent, testCase)
        verify(scene)
        const tree = inspector.snapshot(scene.shot)
        compare(tree.kind, "OneShotNode")
        compare(tree.weight, 0)
        compare(tree.active, false)
        compare(tree.effectiveWeight, 1)
        compare(tree.inputs.length, 2)
        const plane = tree.inputs[0]
        compare(plane.kind, "BlendSpace2DNode")
        compare(plane.value, Qt.point(0.25, 0))
        compare(plane.weights, [0.75, 0.25])
        compare(plane.effectiveWeight, 1)
        compare(plane.inputs[0].effectiveWeight, 0.75)
        compare(plane.inputs[1].effectiveWeight, 0.25)
        compare(tree.inputs[1].id, "wave")
        compare(tree.inputs[1].effectiveWeight, 0)

        // A point in the text as the numbers around it are.
        scene.plane.value = Qt.point(1 / 3, -2)
        compare(inspector.text(scene.shot).split("\n")[1],
                "  BlendSpace2DNode plane outputEnabled=false sampled=true propertyCount=1 value=(0.3333, -2) weights=[0.6667, 0.3333] phase=0 synchronizing=false")
    }
}
