// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Three states of one panel, each a Timeline held at one frame, chosen by a selector.
Item {
    id: root

    function reorderSources() { selector.sources = [warningNode, alertNode, calmNode] }
    function clearSources() { selector.sources = [] }
    function restoreSources() { selector.sources = [calmNode, alertNode, warningNode] }
    function setDuration(value) { selector.crossfadeDuration = value }

    Rectangle { id: panel; objectName: "panel"; width: 100; height: 40 }

    Timeline {
        id: calm
        objectName: "calm"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: panel; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 10 }
        }
        KeyframeGroup {
            target: panel; property: "color"
            Keyframe { frame: 0; value: "#3fa860" }
            Keyframe { frame: 100; value: "#4fb870" }
        }
    }
    Timeline {
        id: alert
        objectName: "alert"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: panel; property: "x"
            Keyframe { frame: 0; value: 40 }
            Keyframe { frame: 100; value: 60 }
        }
        KeyframeGroup {
            target: panel; property: "color"
            Keyframe { frame: 0; value: "#e0a020" }
            Keyframe { frame: 100; value: "#f0b030" }
        }
    }
    Timeline {
        id: warning
        objectName: "warning"
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: panel; property: "x"
            Keyframe { frame: 0; value: 100 }
            Keyframe { frame: 100; value: 140 }
        }
        KeyframeGroup {
            target: panel; property: "rotation"
            Keyframe { frame: 0; value: -5 }
            Keyframe { frame: 100; value: 5 }
        }
    }

    TimelineAnimation { id: calmCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: alertCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: warningCycle; from: 0; to: 100; duration: 1000 }

    TimelineAnimationNode { id: calmNode; objectName: "calmNode"; timeline: calm; animation: calmCycle; currentFrame: 30 }
    TimelineAnimationNode { id: alertNode; objectName: "alertNode"; timeline: alert; animation: alertCycle; currentFrame: 30 }
    TimelineAnimationNode { id: warningNode; objectName: "warningNode"; timeline: warning; animation: warningCycle; currentFrame: 30 }

    SelectorNode {
        id: selector
        objectName: "selector"
        currentIndex: 2
        crossfadeDuration: 160
        sources: [calmNode, alertNode, warningNode]
        outputEnabled: true
    }
}
