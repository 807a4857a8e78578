// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import QtTest
import Morvane

// A whole tree as an application declares it: two timelines driven by running animations,
// mixed by a weight bound to the application's state, written into real targets.
TestCase {
    id: testCase
    name: "Tree"
    when: windowShown

    Component {
        id: sceneComponent

        Item {
            id: scene
            property real mix: 0.25
            property alias figure: figure
            property alias walkAnimation: walkAnimation
            property alias runAnimation: runAnimation
            property alias blend: blend

            Rectangle {
                id: figure
                property vector3d offset
                color: "black"
            }

            Timeline {
                id: walk
                startFrame: 0; endFrame: 100
                KeyframeGroup {
                    target: figure; property: "x"
                    Keyframe { frame: 0; value: 0 }
                    Keyframe { frame: 100; value: 40 }
                }
                KeyframeGroup {
                    target: figure; property: "color"
                    Keyframe { frame: 0; value: "#000000" }
                    Keyframe { frame: 100; value: "#000000" }
                }
                KeyframeGroup {
                    target: figure; property: "offset"
                    Keyframe { frame: 0; value: Qt.vector3d(0, 0, 0) }
                    Keyframe { frame: 100; value: Qt.vector3d(4, 8, 12) }
                }
            }

            Timeline {
                id: run
                startFrame: 0; endFrame: 100
                KeyframeGroup {
                    target: figure; property: "x"
                    Keyframe { frame: 0; value: 0 }
                    Keyframe { frame: 100; value: 80 }
                }
                KeyframeGroup {
                    target: figure; property: "color"
                    Keyframe { frame: 0; value: "#ffffff" }
                    Keyframe { frame: 100; value: "#ffffff" }
                }
                KeyframeGroup {
                    target: figure; property: "offset"
                    Keyframe { frame: 0; value: Qt.vector3d(0, 0, 0) }
                    Keyframe { frame: 100; value: Qt.vector3d(8, 16, 24) }
                }
            }

            TimelineAnimation { id: walkAnimation; from: 0; to: 100; duration: 150; running: true }
            TimelineAnimation { id: runAnimation; from: 0; to: 100; duration: 150; running: true }

            TimelineAnimationNode { id: walkNode; timeline: walk; animation: walkAnimation }
            TimelineAnimationNode { id: runNode; timeline: run; animation: runAnimation }
            BlendAnimationNode {
                id: blend
                source1: walkNode
                source2: runNode
                weight: scene.mix
                outputEnabled: true
            }
        }
    }

    function test_runningTreeWritesTheMix() {
        const scene = createTemporaryObject(sceneComponent, testCase)
        verify(scene)
        tryCompare(scene.walkAnimation, "running", false)
        tryCompare(scene.runAnimation, "running", false)

        compare(scene.figure.x, 50)
        compare(scene.figure.color, Qt.rgba(63 / 255, 63 / 255, 63 / 255, 1))
        compare(scene.figure.offset, Qt.vector3d(5, 10, 15))

        scene.mix = 0.75
        compare(scene.blend.weight, 0.75)
        compare(scene.figure.x, 70)
        compare(scene.figure.offset, Qt.vector3d(7, 14, 21))

        scene.mix = 1
        compare(scene.figure.x, 80)
        compare(scene.figure.color, Qt.rgba(1, 1, 1, 1))
    }
}
