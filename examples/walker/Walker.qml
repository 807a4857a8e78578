// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// A figure with three motions, idle, walk and run, each a Timeline with its own
// TimelineAnimation. A synchronizing BlendSpaceNode mixes them by the speed that the slider
// sets (0 is idle, 1 is walk, 2 is run; a Behavior smooths every change of speed) and plays
// the mixed cycles at one phase, so the legs keep one rhythm at every speed. Two layers go on
// top, each on a switch: a wave that a PropertyMask confines to the front arm, and a
// breathing cycle that an AdditiveAnimationNode adds to whatever the body does. The G key (or
// the greet switch) waves once over the walk; the S key (or stop) stands still at the end of
// the stride under way; the I key (or inspect) shows the tree over the scene. The walk and
// the run mark the frames where a foot lands; the blend space merges the two clips' marks, so
// the ground under the figure flashes once per footstep at every mix.
Rectangle {
    id: root

    property real speed: 0.6
    property real smoothSpeed: speed
    property bool smoothing: true
    property bool playing: true
    property bool waving: false
    property bool breathing: false
    property bool stopping: false
    property bool inspecting: false
    property real waveWeight: waving ? 1 : 0
    property real breathWeight: breathing ? 1 : 0
    property int footsteps: 0

    Behavior on smoothSpeed {
        enabled: root.smoothing
        NumberAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }
    Behavior on waveWeight {
        enabled: root.smoothing
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }
    Behavior on breathWeight {
        enabled: root.smoothing
        NumberAnimation { duration: 300 }
    }

    width: 480
    height: 360
    color: "#f4f1ea"

    Rectangle {
        x: 0; y: 276; width: root.width; height: 2
        color: "#b9b2a4"
    }

    // Where a foot lands: a flash on the ground that fades.
    Rectangle {
        id: footfall
        x: figure.x - 30; y: 271; width: 60; height: 12; radius: 6
        color: "#8a8172"
        opacity: 0

        function strike() {
            root.footsteps += 1
            fade.restart()
        }

        NumberAnimation {
            id: fade
            target: footfall; property: "opacity"
            from: 0.8; to: 0; duration: 250
        }
    }

    Item {
        id: figure

        property real legFront
        property real legBack
        property real armFront
        property real armBack
        property color suit: "#4a78c2"
        property vector3d sway: Qt.vector3d(0, 0, 1)

        x: 240 + sway.x
        y: 120 + sway.y
        scale: sway.z

        Rectangle {
            x: -7; y: 70; width: 14; height: 86; radius: 7
            color: Qt.darker(figure.suit, 1.4)
            transformOrigin: Item.Top
            rotation: figure.legBack
        }
        Rectangle {
            x: -10; y: 60; width: 20; height: 76; radius: 8
            color: Qt.darker(figure.suit, 1.3)
            transformOrigin: Item.Top
            rotation: figure.armBack
        }
        Rectangle {
            id: torso
            x: -22; y: -10; width: 44; height: 92; radius: 14
            color: figure.suit
            transformOrigin: Item.Bottom

            Rectangle {
                x: 2; y: -46; width: 40; height: 40; radius: 20
                color: "#f1c9a5"
                Rectangle { x: 26; y: 14; width: 6; height: 6; radius: 3; color: "#2d2a26" }
            }
        }
        Rectangle {
            x: -7; y: 70; width: 14; height: 86; radius: 7
            color: figure.suit
            transformOrigin: Item.Top
            rotation: figure.legFront
        }
        Rectangle {
            x: -6; y: 2; width: 12; height: 70; radius: 6
            color: Qt.lighter(figure.suit, 1.2)
            transformOrigin: Item.Top
            rotation: figure.armFront
        }
    }

    Timeline {
        id: idle
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "legFront"
            Keyframe { frame: 0; value: 2 }
            Keyframe { frame: 100; value: 2 }
        }
        KeyframeGroup {
            target: figure; property: "legBack"
            Keyframe { frame: 0; value: -2 }
            Keyframe { frame: 100; value: -2 }
        }
        KeyframeGroup {
            target: figure; property: "armFront"
            Keyframe { frame: 0; value: 4 }
            Keyframe { frame: 50; value: -4 }
            Keyframe { frame: 100; value: 4 }
        }
        KeyframeGroup {
            target: figure; property: "armBack"
            Keyframe { frame: 0; value: -4 }
            Keyframe { frame: 50; value: 4 }
            Keyframe { frame: 100; value: -4 }
        }
        KeyframeGroup {
            target: figure; property: "sway"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 1) }
            Keyframe { frame: 50; value: Qt.vector3d(0, -3, 1.02) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 0, 1) }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#4a78c2" }
            Keyframe { frame: 100; value: "#4a78c2" }
        }
        KeyframeGroup {
            target: torso; property: "rotation"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 50; value: 2 }
            Keyframe { frame: 100; value: 0 }
        }
    }

    Timeline {
        id: walk
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "legFront"
            Keyframe { frame: 0; value: 25 }
            Keyframe { frame: 50; value: -25 }
            Keyframe { frame: 100; value: 25 }
        }
        KeyframeGroup {
            target: figure; property: "legBack"
            Keyframe { frame: 0; value: -25 }
            Keyframe { frame: 50; value: 25 }
            Keyframe { frame: 100; value: -25 }
        }
        KeyframeGroup {
            target: figure; property: "armFront"
            Keyframe { frame: 0; value: -22 }
            Keyframe { frame: 50; value: 22 }
            Keyframe { frame: 100; value: -22 }
        }
        KeyframeGroup {
            target: figure; property: "armBack"
            Keyframe { frame: 0; value: 22 }
            Keyframe { frame: 50; value: -22 }
            Keyframe { frame: 100; value: 22 }
        }
        KeyframeGroup {
            target: figure; property: "sway"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 1) }
            Keyframe { frame: 25; value: Qt.vector3d(2, -6, 1) }
            Keyframe { frame: 50; value: Qt.vector3d(0, 0, 1) }
            Keyframe { frame: 75; value: Qt.vector3d(-2, -6, 1) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 0, 1) }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#3fa860" }
            Keyframe { frame: 100; value: "#3fa860" }
        }
        KeyframeGroup {
            target: torso; property: "rotation"
            Keyframe { frame: 0; value: 4 }
            Keyframe { frame: 100; value: 4 }
        }
    }

    Timeline {
        id: run
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "legFront"
            Keyframe { frame: 0; value: 55 }
            Keyframe { frame: 50; value: -50 }
            Keyframe { frame: 100; value: 55 }
        }
        KeyframeGroup {
            target: figure; property: "legBack"
            Keyframe { frame: 0; value: -50 }
            Keyframe { frame: 50; value: 55 }
            Keyframe { frame: 100; value: -50 }
        }
        KeyframeGroup {
            target: figure; property: "armFront"
            Keyframe { frame: 0; value: -70 }
            Keyframe { frame: 50; value: 60 }
            Keyframe { frame: 100; value: -70 }
        }
        KeyframeGroup {
            target: figure; property: "armBack"
            Keyframe { frame: 0; value: 60 }
            Keyframe { frame: 50; value: -70 }
            Keyframe { frame: 100; value: 60 }
        }
        KeyframeGroup {
            target: figure; property: "sway"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 1) }
            Keyframe { frame: 25; value: Qt.vector3d(6, -14, 1) }
            Keyframe { frame: 50; value: Qt.vector3d(0, 0, 1) }
            Keyframe { frame: 75; value: Qt.vector3d(6, -14, 1) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 0, 1) }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#e0603a" }
            Keyframe { frame: 100; value: "#e0603a" }
        }
        KeyframeGroup {
            target: torso; property: "rotation"
            Keyframe { frame: 0; value: 16 }
            Keyframe { frame: 100; value: 16 }
        }
    }

    // The front arm raised and waving, on a figure standing still: the mask lets only the arm
    // through, so the legs keep walking.
    Timeline {
        id: wave
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "armFront"
            Keyframe { frame: 0; value: -160 }
            Keyframe { frame: 50; value: -115 }
            Keyframe { frame: 100; value: -160 }
        }
        KeyframeGroup {
            target: figure; property: "legFront"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "legBack"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
    }

    // Offsets from zero (no reference pose): the chest rises and swells, then settles.
    Timeline {
        id: breath
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "sway"
            Keyframe { frame: 0; value: Qt.vector3d(0, 0, 0) }
            Keyframe { frame: 50; value: Qt.vector3d(0, -8, 0.06) }
            Keyframe { frame: 100; value: Qt.vector3d(0, 0, 0) }
        }
    }

    // The cycles' ranges and lengths; the blend space plays them, so they never run.
    TimelineAnimation {
        id: idleCycle
        from: 0; to: 100; duration: 2400
    }
    TimelineAnimation {
        id: walkCycle
        from: 0; to: 100; duration: 1000
    }
    TimelineAnimation {
        id: runCycle
        from: 0; to: 100; duration: 600
    }

    TimelineAnimation {
        id: waveCycle
        from: 0; to: 100; duration: 800
        loops: Animation.Infinite
        running: root.playing
    }
    TimelineAnimation {
        id: breathCycle
        from: 0; to: 100; duration: 3000
        loops: Animation.Infinite
        running: root.playing
    }

    TimelineAnimationNode { id: idleNode; timeline: idle; animation: idleCycle }
    // The feet land where the legs are furthest apart.
    TimelineAnimationNode {
        id: walkNode
        timeline: walk
        animation: walkCycle
        FrameMarker { name: "footstep"; frame: 0 }
        FrameMarker { name: "footstep"; frame: 50 }
    }
    TimelineAnimationNode {
        id: runNode
        timeline: run
        animation: runCycle
        FrameMarker { name: "footstep"; frame: 0 }
        FrameMarker { name: "footstep"; frame: 50 }
    }
    TimelineAnimationNode { id: waveNode; timeline: wave; animation: waveCycle }
    // One wave, played by the one-shot below; it stays stopped.
    TimelineAnimation {
        id: waveOnceClip
        from: 0; to: 100; duration: 900
    }
    TimelineAnimationNode { id: waveOnceNode; timeline: wave; animation: waveOnceClip }
    TimelineAnimationNode { id: breathNode; timeline: breath; animation: breathCycle }

    BlendSpaceNode {
        id: speedMix
        objectName: "speedMix"
        sources: [idleNode, walkNode, runNode]
        positions: [0, 1, 2]
        value: root.smoothSpeed
        synchronizing: true
        running: root.playing
        mergeMarkers: true
        onMarkerReached: footfall.strike()
    }
    // Stopping waits for the end of the stride under way, then crossfades to standing.
    SelectorNode {
        id: gait
        sources: [speedMix, idleNode]
        currentIndex: root.stopping ? 1 : 0
        switchMode: SelectorNode.AtCycleEnd
        crossfadeDuration: 300
    }
    BlendAnimationNode {
        id: waveMix
        source1: gait
        source2: waveNode
        weight: root.waveWeight
        mask: PropertyMask { targets: [figure]; properties: ["armFront"] }
    }
    // A wave once over whatever the body does, at any walk/run mix.
    OneShotNode {
        id: greeting
        objectName: "greeting"
        base: waveMix
        shot: waveOnceNode
        fadeIn: 150
        fadeOut: 250
        mask: PropertyMask { targets: [figure]; properties: ["armFront"] }
    }
    AdditiveAnimationNode {
        id: output
        base: greeting
        additive: breathNode
        weight: root.breathWeight
        outputEnabled: true
    }

    Item {
        id: slider
        x: 40; y: 310; width: root.width - 80; height: 30

        readonly property real range: width - handle.width

        Rectangle {
            y: 13; width: slider.width; height: 4; radius: 2
            color: "#cfc7b8"
        }
        Rectangle {
            id: handle
            y: 3; width: 24; height: 24; radius: 12
            color: figure.suit
            x: root.speed / 2 * slider.range
            onXChanged: if (drag.active) root.speed = x / slider.range * 2

            DragHandler {
                id: drag
                yAxis.enabled: false
                xAxis.minimum: 0
                xAxis.maximum: slider.range
            }
        }
        Text {
            y: -22
            text: "idle"
            color: "#6d6659"
        }
        Text {
            x: (slider.width - width) / 2; y: -22
            text: "walk"
            color: "#6d6659"
        }
        Text {
            x: slider.width - width; y: -22
            text: "run"
            color: "#6d6659"
        }
    }

    component Switch: Rectangle {
        id: toggle
        property string label
        property bool on
        property color litColor
        signal toggled()

        width: 84; height: 28; radius: 14
        color: on ? litColor : "#e4ded2"
        Text {
            anchors.centerIn: parent
            text: toggle.label
            color: toggle.on ? "white" : "#6d6659"
        }
        TapHandler {
            onTapped: toggle.toggled()
        }
    }

    Row {
        x: 16; y: 16
        spacing: 8
        Switch {
            label: "wave"; on: root.waving; litColor: figure.suit
            onToggled: root.waving = !root.waving
        }
        Switch {
            label: "breathe"; on: root.breathing; litColor: figure.suit
            onToggled: root.breathing = !root.breathing
        }
        Switch {
            label: "greet"; on: greeting.active; litColor: figure.suit
            onToggled: greeting.fire()
        }
        Switch {
            label: "stop"; on: root.stopping; litColor: figure.suit
            onToggled: root.stopping = !root.stopping
        }
        Switch {
            label: "inspect"; on: root.inspecting; litColor: "#3a3f47"
            onToggled: root.inspecting = !root.inspecting
        }
    }

    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_G) {
            greeting.fire()
            event.accepted = true
        } else if (event.key === Qt.Key_S) {
            root.stopping = !root.stopping
            event.accepted = true
        } else if (event.key === Qt.Key_I) {
            root.inspecting = !root.inspecting
            event.accepted = true
        }
    }

    BlendTreeInspector {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        node: output
        visible: root.inspecting
    }
}
