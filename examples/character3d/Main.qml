// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

// The character that balsam converted, unchanged, in a View3D. balsam turned each clip into a
// Timeline (idle, walk, run, wave, nod, in the glTF file's order) with its own looping
// TimelineAnimation. The tree plays each Timeline through a leaf: idle, walk and run mixed by
// the speed that the slider sets (0 idle, 1 walk, 2 run) and kept at one phase, so the legs
// keep one rhythm at every speed; a nod added on top, and a wave that a mask confines to the
// left arm. The I key or the inspect switch shows the tree over the scene.
Item {
    id: root

    property real speed: 0.6
    property real nod: 1
    property real wave: 0
    property bool controls: true
    property bool inspecting: false

    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_I) {
            root.inspecting = !root.inspecting
            event.accepted = true
        }
    }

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
            // balsam's ids are not visible outside its file: the Timelines and the skinned
            // Model are found among the character's children, in file order.
            Component.onCompleted: {
                const clips = [];
                for (let i = 0; i < data.length; ++i) {
                    if (data[i] instanceof Timeline && !clips.includes(data[i]))
                        clips.push(data[i]);
                    else if (data[i] instanceof Node)
                        leftShoulder.find(data[i]);
                }
                clips[0].enabled = false;
                // The blend space plays idle, walk and run from its phase: their animations
                // only give each clip's range and duration, and stay stopped.
                for (let clip = 0; clip < 3; ++clip)
                    clips[clip].animations[0].running = false;
                const play = (leaf, clip) => {
                    leaf.timeline = clips[clip];
                    leaf.animation = clips[clip].animations[0];
                };
                play(idle, 0);
                play(walk, 1);
                play(run, 2);
                play(waving, 3);
                play(nodding, 4);
                nodRest.timeline = clips[4];
            }
        }
    }

    // The left shoulder joint: the fourth joint of the skin, as in the glTF file.
    QtObject {
        id: leftShoulder
        property Node joint
        function find(node: Node) {
            for (let i = 0; i < node.data.length; ++i) {
                const child = node.data[i];
                if (child instanceof Model && child.skin)
                    joint = child.skin.joints[3];
                else if (child instanceof Node)
                    find(child);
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
    // The cycles last 1.6, 0.8 and 0.5 s; two of them mixed cycle in the mean of their
    // lengths, weighted by their shares.
    BlendSpaceNode {
        id: locomotion
        sources: [idle, walk, run]
        positions: [0, 1, 2]
        value: root.speed
        synchronizing: true
        running: true
    }

    // The nod's change from its first frame, where the head is upright, added to the gait.
    TimelineAnimationNode { id: nodding; objectName: "layer" }
    TimelineAnimation { id: nodRestAnimation }
    TimelineAnimationNode { id: nodRest; objectName: "reference"; animation: nodRestAnimation; currentFrame: 0 }
    AdditiveAnimationNode {
        id: nodded
        base: locomotion
        additive: nodding
        reference: nodRest
        weight: root.nod
    }

    // The wave clip leans the whole body; the mask keeps only the left arm's branch.
    TimelineAnimationNode { id: waving; objectName: "layer" }
    BlendAnimationNode {
        id: output
        source1: nodded
        source2: waving
        weight: root.wave
        mask: PropertyMask {
            targets: leftShoulder.joint ? [leftShoulder.joint] : []
            descendants: true
        }
        outputEnabled: true
        // Skinned joints are dear to write: once per frame, not once per leaf.
        writeOncePerFrame: true
    }

    component Toggle: Rectangle {
        id: toggle
        property string label
        property bool on
        signal clicked
        width: 72; height: 28; radius: 14
        color: on ? "#3a3630" : "#80ffffff"
        Text {
            anchors.centerIn: parent
            text: toggle.label
            color: toggle.on ? "white" : "#3a3630"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: toggle.clicked()
        }
    }

    // Switches for the layers, and the speed slider.
    Row {
        anchors { left: parent.left; top: parent.top; margins: 16 }
        spacing: 8
        visible: root.controls
        Toggle {
            label: "nod"
            on: root.nod > 0
            onClicked: root.nod = on ? 0 : 1
        }
        Toggle {
            label: "wave"
            on: root.wave > 0
            onClicked: root.wave = on ? 0 : 1
        }
        Toggle {
            label: "inspect"
            on: root.inspecting
            onClicked: root.inspecting = !root.inspecting
        }
    }

    BlendTreeInspector {
        anchors { right: parent.right; top: parent.top; margins: 16 }
        node: output
        visible: root.inspecting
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
