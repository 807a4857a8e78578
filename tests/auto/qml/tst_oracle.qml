// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// A leaf shows what its Timeline shows when enabled at the moment the document completed: the
// Timeline itself, enabled in a twin of the scene, is the oracle. Before a group's first
// keyframe both interpolate from the value the property had then, also for bound properties
// and value-type members; where groups overlap, the later one wins.
TestCase {
    id: testCase
    name: "Oracle"

    component Figure: Item {
        id: figure
        property alias timeline: timeline
        property alias box: box
        property alias al: box.v
        property vector3d pos: Qt.vector3d(1, 2, 3)
        property vector3d turn: Qt.vector3d(4, 5, 6)
        property color tint: "red"
        width: 200

        Rectangle {
            id: box
            property real v: figure.width / 8
            x: figure.width / 2
            visible: figure.width > 300
            opacity: figure.width / 400
        }

        Timeline {
            id: timeline
            startFrame: 0; endFrame: 100
            KeyframeGroup {
                target: box; property: "x"
                Keyframe { frame: 50; value: 10 }
                Keyframe { frame: 80; value: 30 }
            }
            KeyframeGroup { target: box; property: "visible"; Keyframe { frame: 50; value: true } }
            KeyframeGroup { target: box; property: "opacity"; Keyframe { frame: 60; value: 1 } }
            KeyframeGroup { target: figure; property: "tint"; Keyframe { frame: 40; value: "blue" } }
            KeyframeGroup { target: figure; property: "pos.x"; Keyframe { frame: 50; value: 10 } }
            KeyframeGroup {
                target: figure; property: "pos"
                Keyframe { frame: 20; value: Qt.vector3d(20, 20, 20) }
                Keyframe { frame: 90; value: Qt.vector3d(90, 90, 90) }
            }
            KeyframeGroup { target: figure; property: "pos.y"; Keyframe { frame: 70; value: 7 } }
            KeyframeGroup { target: figure; property: "turn.z"; Keyframe { frame: 30; value: 3 } }
            KeyframeGroup {
                target: figure; property: "turn"
                Keyframe { frame: 10; value: Qt.vector3d(0, 0, 0) }
                Keyframe { frame: 60; value: Qt.vector3d(60, 60, 60) }
            }
            KeyframeGroup { target: figure; property: "al"; Keyframe { frame: 50; value: 100 } }
            KeyframeGroup { target: box; property: "v"; Keyframe { frame: 40; value: 50 } }
        }
    }

    Component {
        id: oracleComponent
        Figure { timeline.enabled: true; timeline.currentFrame: -1 }
    }

    Component {
        id: leafComponent
        Figure {
            id: figure
            property alias node: node
            TimelineAnimation { id: animation; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode {
                id: node
                timeline: figure.timeline
                animation: animation
                outputEnabled: true
            }
        }
    }

    function test_leafShowsWhatTheTimelineShows_data() {
        return [-1, 0, 15, 25, 45, 55, 65, 75, 85, 95, 100, 120].map(f => ({ tag: "frame " + f, frame: f }))
    }

    function test_leafShowsWhatTheTimelineShows(data) {
        const oracle = createTemporaryObject(oracleComponent, testCase)
        const scene = createTemporaryObject(leafComponent, testCase)
        verify(oracle && scene)
        oracle.timeline.currentFrame = data.frame
        scene.node.currentFrame = data.frame
        for (const name of ["x", "visible", "opacity", "v"])
            compare(scene.box[name], oracle.box[name], name)
        for (const name of ["pos", "turn", "tint"])
            compare(scene[name], oracle[name], name)
    }

    Component {
        id: aliasComponent
        Item {
            id: scene
            property alias box: box
            property alias al: box.v
            Item { id: box; property real v }
            Timeline {
                id: viaAlias
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: scene; property: "al"; Keyframe { frame: 0; value: 10 } }
            }
            Timeline {
                id: direct
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: box; property: "v"; Keyframe { frame: 0; value: 30 } }
            }
            TimelineAnimation { id: first; from: 0; to: 100; duration: 1000 }
            TimelineAnimation { id: second; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode { id: aliasNode; timeline: viaAlias; animation: first; currentFrame: 0 }
            TimelineAnimationNode { id: directNode; timeline: direct; animation: second; currentFrame: 0 }
            BlendAnimationNode { source1: aliasNode; source2: directNode; weight: 0.25; outputEnabled: true }
        }
    }

    // An alias and the property it names are one property: the two leaves mix.
    function test_aliasBlendsWithThePropertyItNames() {
        if (morvanePublicQtApiOnly)
            skip("only Qt's private API resolves an alias to the property it names")
        const scene = createTemporaryObject(aliasComponent, testCase)
        verify(scene)
        compare(scene.box.v, 15)
    }

    Component {
        id: designerComponent
        Figure {}
    }

    Component {
        id: lateLeafComponent
        Item {
            property alias node: node
            TimelineAnimation { id: animation; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode { id: node; animation: animation; outputEnabled: true }
        }
    }

    function test_timelineGivenLate_data() {
        return [-1, 25, 45, 55, 85].map(f => ({ tag: "frame " + f, frame: f }))
    }

    // A designer's scene loaded first, a leaf made later and given its Timeline then: the leaf
    // shows what the Timeline shows when enabled at that moment, bound properties too.
    function test_timelineGivenLate(data) {
        const scene = createTemporaryObject(designerComponent, testCase)
        const oracle = createTemporaryObject(designerComponent, testCase)
        const late = createTemporaryObject(lateLeafComponent, testCase)
        verify(scene && oracle && late)
        late.node.timeline = scene.timeline
        oracle.timeline.currentFrame = -1
        oracle.timeline.enabled = true
        oracle.timeline.currentFrame = data.frame
        late.node.currentFrame = data.frame
        // Properties that one group animates: where several do, an enabled Timeline reads the
        // later groups' starting values after the earlier ones wrote, at the frame it starts on.
        for (const name of ["x", "visible", "opacity"])
            compare(scene.box[name], oracle.box[name], name)
        compare(scene.tint, oracle.tint, "tint")
    }

    function test_laterLeafKeepsTheStartingValues_data() {
        // x starts from 100, half the width when the first leaf took the Timeline.
        return [[-1, 100], [25, 55], [45, 19]].map(([f, x]) => ({ tag: "frame " + f, frame: f, x: x }))
    }

    // The starting values are read once, by the first leaf that takes the Timeline: a later leaf
    // on the same groups keeps them after the bindings' input changed, as does a Timeline
    // enabled at the first leaf's moment.
    function test_laterLeafKeepsTheStartingValues(data) {
        const scene = createTemporaryObject(designerComponent, testCase)
        const oracle = createTemporaryObject(designerComponent, testCase)
        const first = createTemporaryObject(lateLeafComponent, testCase)
        const later = createTemporaryObject(lateLeafComponent, testCase)
        verify(scene && oracle && first && later)
        first.node.outputEnabled = false // writes nothing: the bindings stay
        first.node.timeline = scene.timeline
        oracle.timeline.currentFrame = -1
        oracle.timeline.enabled = true
        scene.width = oracle.width = 400
        compare(scene.box.x, 200)
        later.node.timeline = scene.timeline
        oracle.timeline.currentFrame = data.frame
        later.node.currentFrame = data.frame
        for (const name of ["x", "visible", "opacity"])
            compare(scene.box[name], oracle.box[name], name)
        fuzzyCompare(scene.box.x, data.x, 1e-3, "x")
    }
}
