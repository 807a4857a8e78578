// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Two leaves that hold their tables before any selector exists, and selectors made later.
Item {
    id: root

    property var selector: null

    function declared() { selector = declaredList.createObject(root) }
    function assignedAfter() {
        selector = bare.createObject(root)
        selector.sources = [lowNode, highNode]
    }
    function indexFirst() {
        selector = bare.createObject(root, { currentIndex: 1 })
        selector.sources = [highNode, lowNode]
    }
    function reassign() { selector.sources = [highNode, lowNode] }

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

    Component {
        id: declaredList
        SelectorNode { sources: [lowNode, highNode]; outputEnabled: true }
    }
    Component {
        id: bare
        SelectorNode { outputEnabled: true }
    }
}
