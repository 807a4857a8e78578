// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// Paused timelines: the tree shows its pose as soon as the document is complete, without a
// frame being written.
TestCase {
    id: testCase
    name: "Pose"

    Component {
        id: poseComponent

        Item {
            id: scene
            property alias box: box
            property alias blend: blend
            property real seenAtCompletion: -1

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
            BlendAnimationNode { id: blend; source1: firstNode; source2: secondNode; weight: 0.5; outputEnabled: true }

            Component.onCompleted: seenAtCompletion = box.x
        }
    }

    function test_poseWithoutFrames() {
        const scene = createTemporaryObject(poseComponent, testCase)
        verify(scene)
        compare(scene.box.x, 50)
        compare(scene.seenAtCompletion, 50)
        scene.blend.weight = 0.25
        compare(scene.box.x, 30)
    }
}
