// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// Two figures driven alike, one writing on each change, one once per frame.
Item {
    width: 200
    height: 100

    component Figure: Item {
        property alias writeOncePerFrame: blend.writeOncePerFrame
        property alias blend: blend
        property alias box: box
        property real frame1: 0
        property real frame2: 0
        width: 200
        height: 40

        Rectangle { id: box; width: 20; height: 20; color: "black" }
        Row {
            y: 20
            Rectangle { id: bar; width: 10; height: 20; color: "blue" }
            Rectangle { width: 10; height: 20; color: "red" }
        }
        Timeline {
            id: timeline1
            KeyframeGroup {
                target: box; property: "x"
                Keyframe { frame: 0; value: 0 }
                Keyframe { frame: 100; value: 150 }
            }
            KeyframeGroup {
                target: box; property: "color"
                Keyframe { frame: 0; value: "black" }
                Keyframe { frame: 100; value: "yellow" }
            }
            KeyframeGroup {
                target: bar; property: "width"
                Keyframe { frame: 0; value: 10 }
                Keyframe { frame: 100; value: 150 }
            }
        }
        Timeline {
            id: timeline2
            KeyframeGroup {
                target: box; property: "x"
                Keyframe { frame: 0; value: 170 }
                Keyframe { frame: 100; value: 20 }
            }
            KeyframeGroup {
                target: box; property: "color"
                Keyframe { frame: 0; value: "green" }
                Keyframe { frame: 100; value: "white" }
            }
            KeyframeGroup {
                target: bar; property: "width"
                Keyframe { frame: 0; value: 100 }
                Keyframe { frame: 100; value: 5 }
            }
        }
        TimelineAnimation { id: animation1; from: 0; to: 100; duration: 1000 }
        TimelineAnimation { id: animation2; from: 0; to: 100; duration: 1000 }
        TimelineAnimationNode { id: leaf1; timeline: timeline1; animation: animation1; currentFrame: frame1 }
        TimelineAnimationNode { id: leaf2; timeline: timeline2; animation: animation2; currentFrame: frame2 }
        BlendAnimationNode { id: blend; source1: leaf1; source2: leaf2; weight: 0.4; outputEnabled: true }
    }

    Figure { objectName: "plain" }
    Figure { objectName: "once"; y: 50; writeOncePerFrame: true }
}
