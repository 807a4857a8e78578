// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// A figure that walks, with a nod added on top and the right arm (with its hand) masked to a
// wave. The timelines are paused: each test sets the leaves' frames.
TestCase {
    id: testCase
    name: "Layers"

    Component {
        id: figureComponent

        Item {
            id: figure
            property alias body: body
            property alias head: head
            property alias leftArm: leftArm
            property alias rightArm: rightArm
            property alias hand: hand
            property alias leftLeg: leftLeg
            property alias walk: walkNode
            property alias nod: nodNode
            property alias wave: waveNode
            property alias armLayer: armLayer
            property alias nodLayer: nodLayer
            property alias armMask: armMask

            function setFrame(frame) {
                walkNode.currentFrame = frame
                nodNode.currentFrame = frame
                waveNode.currentFrame = frame
            }

            Item {
                id: body
                Rectangle { id: head }
                Rectangle { id: leftArm }
                Rectangle { id: rightArm; Rectangle { id: hand } }
                Rectangle { id: leftLeg }
            }

            Timeline {
                id: walkTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: body; property: "y"
                    Keyframe { frame: 0; value: 0 } Keyframe { frame: 50; value: -4 } Keyframe { frame: 100; value: 0 } }
                KeyframeGroup { target: head; property: "rotation"
                    Keyframe { frame: 0; value: 0 } Keyframe { frame: 100; value: 0 } }
                KeyframeGroup { target: leftArm; property: "rotation"
                    Keyframe { frame: 0; value: -20 } Keyframe { frame: 100; value: 20 } }
                KeyframeGroup { target: rightArm; property: "rotation"
                    Keyframe { frame: 0; value: 20 } Keyframe { frame: 100; value: -20 } }
                KeyframeGroup { target: hand; property: "rotation"
                    Keyframe { frame: 0; value: 0 } Keyframe { frame: 100; value: 0 } }
                KeyframeGroup { target: leftLeg; property: "rotation"
                    Keyframe { frame: 0; value: 0 } Keyframe { frame: 50; value: 30 } Keyframe { frame: 100; value: -30 } }
            }
            // Offsets from zero: the nod's values are the changes themselves.
            Timeline {
                id: nodTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: head; property: "rotation"
                    Keyframe { frame: 0; value: 0 } Keyframe { frame: 50; value: 12 } Keyframe { frame: 100; value: 0 } }
                KeyframeGroup { target: body; property: "x"
                    Keyframe { frame: 0; value: 50 } Keyframe { frame: 100; value: 50 } }
            }
            // A whole pose with a waving arm; the mask lets only the arm through.
            Timeline {
                id: waveTimeline
                startFrame: 0; endFrame: 100
                KeyframeGroup { target: rightArm; property: "rotation"
                    Keyframe { frame: 0; value: -150 } Keyframe { frame: 50; value: -120 } Keyframe { frame: 100; value: -150 } }
                KeyframeGroup { target: hand; property: "rotation"
                    Keyframe { frame: 0; value: -20 } Keyframe { frame: 100; value: 20 } }
                KeyframeGroup { target: leftLeg; property: "rotation"
                    Keyframe { frame: 0; value: 90 } Keyframe { frame: 100; value: 90 } }
                KeyframeGroup { target: head; property: "rotation"
                    Keyframe { frame: 0; value: 45 } Keyframe { frame: 100; value: 45 } }
            }
            TimelineAnimation { id: walkAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimation { id: nodAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimation { id: waveAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode { id: walkNode; timeline: walkTimeline; animation: walkAnimation; currentFrame: 0 }
            TimelineAnimationNode { id: nodNode; timeline: nodTimeline; animation: nodAnimation; currentFrame: 0 }
            TimelineAnimationNode { id: waveNode; timeline: waveTimeline; animation: waveAnimation; currentFrame: 0 }

            BlendAnimationNode {
                id: armLayer
                source1: walkNode
                source2: waveNode
                weight: 1
                mask: PropertyMask { id: armMask; targets: [rightArm]; descendants: true }
            }
            AdditiveAnimationNode {
                id: nodLayer
                base: armLayer
                additive: nodNode
                outputEnabled: true
            }
        }
    }

    function test_walkWithNodAndWave() {
        const figure = createTemporaryObject(figureComponent, testCase)
        verify(figure)
        figure.setFrame(25)
        compare(figure.leftLeg.rotation, 15)
        compare(figure.leftArm.rotation, -10)
        compare(figure.body.y, -2)
        compare(figure.head.rotation, 6)
        compare(figure.rightArm.rotation, -135)
        compare(figure.hand.rotation, -10)
        // The nod's body.x is not in the walk: a layer adds to a pose, it does not make one.
        compare(figure.body.x, 0)
        figure.setFrame(50)
        compare(figure.head.rotation, 12)
        compare(figure.rightArm.rotation, -120)
        compare(figure.leftLeg.rotation, 30)
    }

    function test_switches() {
        const figure = createTemporaryObject(figureComponent, testCase)
        verify(figure)
        figure.setFrame(25)
        figure.nodLayer.weight = 0
        compare(figure.head.rotation, 0)
        figure.nodLayer.weight = 1.5
        compare(figure.head.rotation, 9)
        figure.armLayer.weight = 0
        compare(figure.rightArm.rotation, 10)
        compare(figure.hand.rotation, 0)
        figure.armLayer.weight = 1
        compare(figure.rightArm.rotation, -135)
    }

    function test_maskEdits() {
        const figure = createTemporaryObject(figureComponent, testCase)
        verify(figure)
        figure.setFrame(25)
        figure.armMask.descendants = false
        compare(figure.rightArm.rotation, -135)
        compare(figure.hand.rotation, 0)
        figure.armMask.properties = ["y"]
        compare(figure.rightArm.rotation, 10)
        figure.armMask.properties = []
        figure.armMask.targets = [figure.leftLeg, figure.hand]
        compare(figure.leftLeg.rotation, 90)
        compare(figure.hand.rotation, -10)
        compare(figure.rightArm.rotation, 10)
        figure.armMask.inverted = true
        // Everything but the leg and the hand comes from the wave, and the nod adds on top.
        compare(figure.leftLeg.rotation, 15)
        compare(figure.hand.rotation, 0)
        compare(figure.rightArm.rotation, -135)
        compare(figure.head.rotation, 51)
        figure.armLayer.mask = null
        compare(figure.leftLeg.rotation, 90)
        compare(figure.armMask.targets.length, 2)
    }
}
