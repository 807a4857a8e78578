// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Two leaves that hold their tables before any node that reads a list exists, and such nodes
// made later. Each kind's value or index, given first, makes the second entry current.
Item {
    id: root

    property QtObject made: null
    readonly property var kinds: ({
        SelectorNode: { declared: declaredSelector, bare: bareSelector,
                        first: { currentIndex: 1 } },
        BlendSpaceNode: { declared: declaredSpace, bare: bareSpace, positions: [0, 1],
                          first: { value: 1 } },
        BlendSpace2DNode: { declared: declaredPlane, bare: barePlane,
                            positions: [Qt.point(0, 0), Qt.point(1, 0)],
                            first: { value: Qt.point(1, 0) } }
    })

    function declared(kind) { made = kinds[kind].declared.createObject(root) }
    function loaded(kind) {
        loader.sourceComponent = kinds[kind].declared
        made = loader.item
    }
    // Qt 6.4's createObject() takes no list among the initial properties. A space's positions
    // come after its sources here, before them in givenFirst().
    function assignedAfter(kind) {
        made = kinds[kind].bare.createObject(root)
        made.sources = [lowNode, highNode]
        if (kinds[kind].positions)
            made.positions = kinds[kind].positions
    }
    function givenFirst(kind) {
        made = kinds[kind].bare.createObject(root, kinds[kind].first)
        if (kinds[kind].positions)
            made.positions = kinds[kind].positions
        made.sources = [highNode, lowNode]
    }
    function reassign() { made.sources = [highNode, lowNode] }

    Rectangle { id: panel; objectName: "panel"; x: 5; width: 10; height: 10 }

    Timeline {
        id: low
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: panel; property: "x"
            Keyframe { frame: 0; value: 1000 }
            Keyframe { frame: 100; value: 1100 }
        }
    }
    Timeline {
        id: high
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: panel; property: "x"
            Keyframe { frame: 0; value: 2000 }
            Keyframe { frame: 100; value: 2100 }
        }
    }
    TimelineAnimation { id: lowCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: highCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimationNode { id: lowNode; objectName: "lowNode"; timeline: low; animation: lowCycle; currentFrame: 30 }
    TimelineAnimationNode { id: highNode; objectName: "highNode"; timeline: high; animation: highCycle; currentFrame: 30 }

    Loader { id: loader }

    Component {
        id: declaredSelector
        SelectorNode { sources: [lowNode, highNode]; outputEnabled: true }
    }
    Component {
        id: bareSelector
        SelectorNode { outputEnabled: true }
    }
    Component {
        id: declaredSpace
        BlendSpaceNode { sources: [lowNode, highNode]; positions: [0, 1]; outputEnabled: true }
    }
    Component {
        id: bareSpace
        BlendSpaceNode { outputEnabled: true }
    }
    Component {
        id: declaredPlane
        BlendSpace2DNode {
            sources: [lowNode, highNode]
            positions: [Qt.point(0, 0), Qt.point(1, 0)]
            outputEnabled: true
        }
    }
    Component {
        id: barePlane
        BlendSpace2DNode { outputEnabled: true }
    }
}
