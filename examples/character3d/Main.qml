// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

// The character that balsam converted, unchanged, in a View3D. balsam turned each clip into a
// Timeline (idle, walk, run, wave, nod, in the glTF file's order) with its own looping
// TimelineAnimation; the tree below plays each Timeline through a leaf and mixes them by the
// speed that the slider sets: 0 is idle, 1 walk, 2 run.
Item {
    id: root

    property real speed: 0.6
    property bool controls: true

    width: 640
    height: 480

    View3D {
        anchors.fill: parent
        environment: SceneEnvironment {
            clearColor: "#f4f1ea"
            backgroundMode: SceneEnvironment.Color
            antialiasingMode: SceneEnvironment.MSAA
        }

        PerspectiveCamera {
            position: Qt.vector3d(210, 125, 210)
            eulerRotation: Qt.vector3d(-6, 45, 0)
        }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-40, 30, 0)
            ambientColor: "#606060"
        }
        Model {
            source: "#Rectangle"
            eulerRotation.x: -90
            scale: Qt.vector3d(40, 40, 1)
            materials: PrincipledMaterial { baseColor: "#d8d2c4"; roughness: 1 }
        }
        // balsam keeps glTF's metres; the scene is in centimetres.
        Character {
            scale: Qt.vector3d(100, 100, 100)
            // The character's Timelines in file order. balsam gives them ids that are not
            // visible outside its file, so they are found among its children.
            Component.onCompleted: {
                const found = [];
                for (let i = 0; i < data.length; ++i) {
                    if (data[i] instanceof Timeline && !found.includes(data[i]))
                        found.push(data[i]);
                }
                found[0].enabled = false;
                [idle, walk, run].forEach((leaf, clip) => {
                    leaf.timeline = found[clip];
                    leaf.animation = found[clip].animations[0];
                });
            }
        }
    }

    TimelineAnimationNode {
        id: idle
    }
    TimelineAnimationNode {
        id: walk
    }
    TimelineAnimationNode {
        id: run
    }
    BlendAnimationNode {
        id: idleToWalk
        source1: idle
        source2: walk
        weight: Math.min(root.speed, 1)
    }
    BlendAnimationNode {
        source1: idleToWalk
        source2: run
        weight: root.speed - 1
        outputEnabled: true
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        visible: root.controls
        height: 28
        radius: 14
        color: "#80ffffff"
        Rectangle {
            x: (parent.width - width) * root.speed / 2
            width: 28; height: 28; radius: 14
            color: "#3a3630"
        }
        MouseArea {
            anchors.fill: parent
            function follow(mouse) { root.speed = Math.max(0, Math.min(2, 2 * mouse.x / width)); }
            onPressed: (mouse) => follow(mouse)
            onPositionChanged: (mouse) => follow(mouse)
        }
    }
}
