// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Exits with 0 when a tree declared here writes the blend of its two timelines.
Item {
    Rectangle { id: box; x: 7 }
    Timeline {
        id: first
        startFrame: 0; endFrame: 100
        KeyframeGroup { target: box; property: "x"; Keyframe { frame: 0; value: 10 } }
    }
    Timeline {
        id: second
        startFrame: 0; endFrame: 100
        KeyframeGroup { target: box; property: "x"; Keyframe { frame: 0; value: 90 } }
    }
    TimelineAnimation { id: firstAnimation; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: secondAnimation; from: 0; to: 100; duration: 1000 }
    TimelineAnimationNode { id: firstNode; timeline: first; animation: firstAnimation; currentFrame: 0 }
    TimelineAnimationNode { id: secondNode; timeline: second; animation: secondAnimation; currentFrame: 0 }
    BlendAnimationNode { source1: firstNode; source2: secondNode; weight: 0.5; outputEnabled: true }

    Component.onCompleted: Qt.exit(box.x === 50 ? 0 : 3)
}
