// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// A walk and a run that loop every 160 ms (ten steps of the test's clock), an idle held at
// one frame, and a selector that switches between them.
Item {
    id: root

    QtObject { id: figure; objectName: "figure"; property real x }

    Timeline {
        id: motion
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }

    TimelineAnimation { id: walkCycle; objectName: "walkCycle"; from: 0; to: 100; duration: 160; loops: Animation.Infinite }
    TimelineAnimation { id: runCycle; objectName: "runCycle"; from: 0; to: 100; duration: 160; loops: Animation.Infinite }
    TimelineAnimation { id: idleHold; from: 0; to: 100; duration: 160 }

    TimelineAnimationNode { id: walkNode; objectName: "walkNode"; timeline: motion; animation: walkCycle }
    TimelineAnimationNode { id: runNode; objectName: "runNode"; timeline: motion; animation: runCycle }
    TimelineAnimationNode { id: idleNode; objectName: "idleNode"; timeline: motion; animation: idleHold; currentFrame: 5 }

    SelectorNode {
        id: selector
        objectName: "selector"
        sources: [walkNode, runNode, idleNode]
        switchMode: SelectorNode.AtCycleEnd
        outputEnabled: true
    }
}
