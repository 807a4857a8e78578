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

    Component {
        id: enabledComponent

        Item {
            property alias node: node
            Item { id: target }
            Timeline {
                id: designerTimeline
                enabled: true
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: target; property: "x"; Keyframe { frame: 100; value: 10 } }
            }
            TimelineAnimation { id: enabledAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode { id: node; timeline: designerTimeline; animation: enabledAnimation }
        }
    }

    function test_enabledTimelineIsNamed() {
        ignoreWarning(/the Timeline designerTimeline is enabled: it writes the same properties as the tree, set its enabled to false/)
        const scene = createTemporaryObject(enabledComponent, testCase)
        verify(scene)
        scene.node.currentFrame = 50
        scene.node.timeline = null
    }

    Component {
        id: lateComponent

        Item {
            id: scene
            property bool assignOnCompletion
            property alias node: node
            property alias animation: lateAnimation
            Item { id: lateTarget }
            Timeline {
                id: lateTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: lateTarget; property: "x"; Keyframe { frame: 0; value: 0 } Keyframe { frame: 100; value: 100 } }
            }
            TimelineAnimation {
                id: lateAnimation
                from: 0; to: 100; duration: 400
                loops: Animation.Infinite
                running: true
            }
            TimelineAnimationNode { id: node; timeline: lateTimeline }
            Component.onCompleted: if (assignOnCompletion) node.animation = lateAnimation
        }
    }

    // An animation that already runs drives a node given it later, from where it stands.
    function test_animationAssignedAfterItStarted_data() {
        return [{ tag: "in Component.onCompleted", onCompletion: true },
                { tag: "later", onCompletion: false }]
    }

    function test_animationAssignedAfterItStarted(data) {
        const scene = createTemporaryObject(lateComponent, testCase, { assignOnCompletion: data.onCompletion })
        verify(scene)
        if (!data.onCompletion) {
            wait(100)
            scene.node.animation = scene.animation
            verify(scene.node.currentFrame > 0)
        }
        verify(scene.animation.running)
        compare(scene.animation.target, scene.node)
        const seen = scene.node.currentFrame
        tryVerify(() => scene.node.currentFrame !== seen && scene.node.currentFrame > 0)
    }
}
