// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// One leaf whose animation runs its 100 frames in 160 ms, ten steps of the test's clock.
Item {
    QtObject { id: figure; objectName: "figure"; property real x }
    Timeline {
        id: timeline
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }
    TimelineAnimation { id: cycle; objectName: "cycle"; from: 0; to: 100; duration: 160 }
    TimelineAnimationNode { objectName: "leaf"; timeline: timeline; animation: cycle; outputEnabled: true }
}
