// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// A pressure gauge with three states, calm, alert and warning, each a Timeline that a designer
// authored on its own and that loops while it plays. The buttons pick a state; a SelectorNode
// crossfades to it over 300 ms, with the old state still playing while it fades out, and a
// click in the middle of a crossfade goes on from wherever the mix stands.
Rectangle {
    id: root

    property int stateIndex: 0
    readonly property var stateNames: ["calm", "alert", "warning"]

    function describe(weights) {
        let parts = []
        for (let i = 0; i < weights.length; ++i)
            parts.push(stateNames[i] + " " + weights[i].toFixed(2))
        return parts.join("  ")
    }

    component StateButton: Rectangle {
        id: button
        property string label
        property bool selected
        signal clicked()
        width: 120; height: 36; radius: 8
        color: selected ? "#3a3630" : "#e4ddd0"
        Text {
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 15
            color: button.selected ? "#f4f1ea" : "#3a3630"
        }
        TapHandler { onTapped: button.clicked() }
    }

    width: 480
    height: 400
    color: "#f4f1ea"

    Item {
        id: gauge

        property real needle: -70
        property real reading: 118
        property color accent: "#3fa860"
        property real glow: 0.1
        property real pulse: 1

        x: 240
        y: 170

        Rectangle {
            x: -135; y: -135; width: 270; height: 270; radius: 135
            color: gauge.accent
            opacity: gauge.glow
            scale: gauge.pulse
        }
        Rectangle {
            x: -120; y: -120; width: 240; height: 240; radius: 120
            color: "#fffdf8"
            border.width: 10
            border.color: gauge.accent
        }
        Repeater {
            model: 11
            Item {
                id: tick
                required property int index
                rotation: -120 + index * 24
                Rectangle {
                    x: -2; y: -104; width: 4; height: tick.index % 5 === 0 ? 18 : 10
                    color: "#6d6659"
                }
            }
        }
        Item {
            rotation: gauge.needle
            Rectangle {
                x: -3; y: -96; width: 6; height: 108; radius: 3
                color: "#2d2a26"
            }
        }
        Rectangle {
            x: -12; y: -12; width: 24; height: 24; radius: 12
            color: gauge.accent
            border.width: 3
            border.color: "#2d2a26"
        }
        Text {
            x: -width / 2; y: 36
            text: Math.round(gauge.reading) + " kPa"
            font.pixelSize: 24
            font.bold: true
            color: "#2d2a26"
        }
        Text {
            x: -width / 2; y: 68
            text: root.stateNames[root.stateIndex].toUpperCase()
            font.pixelSize: 14
            font.bold: true
            color: gauge.accent
        }
    }

    Text {
        x: 16; y: 12
        text: "Boiler pressure"
        font.pixelSize: 16
        color: "#3a3630"
    }
    Text {
        x: root.width - width - 16; y: 14
        text: root.describe(selector.weights)
        font.pixelSize: 12
        color: "#6d6659"
    }

    Row {
        x: (root.width - width) / 2; y: 344
        spacing: 12
        StateButton {
            label: "calm"
            selected: root.stateIndex === 0
            onClicked: root.stateIndex = 0
        }
        StateButton {
            label: "alert"
            selected: root.stateIndex === 1
            onClicked: root.stateIndex = 1
        }
        StateButton {
            label: "warning"
            selected: root.stateIndex === 2
            onClicked: root.stateIndex = 2
        }
    }

    Timeline {
        id: calm
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: gauge; property: "needle"
            Keyframe { frame: 0; value: -70 }
            Keyframe { frame: 50; value: -62 }
            Keyframe { frame: 100; value: -70 }
        }
        KeyframeGroup {
            target: gauge; property: "reading"
            Keyframe { frame: 0; value: 118 }
            Keyframe { frame: 50; value: 124 }
            Keyframe { frame: 100; value: 118 }
        }
        KeyframeGroup {
            target: gauge; property: "accent"
            Keyframe { frame: 0; value: "#3fa860" }
            Keyframe { frame: 100; value: "#3fa860" }
        }
        KeyframeGroup {
            target: gauge; property: "glow"
            Keyframe { frame: 0; value: 0.08 }
            Keyframe { frame: 100; value: 0.08 }
        }
        KeyframeGroup {
            target: gauge; property: "pulse"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 1 }
        }
    }

    Timeline {
        id: alert
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: gauge; property: "needle"
            Keyframe { frame: 0; value: 5 }
            Keyframe { frame: 50; value: 20 }
            Keyframe { frame: 100; value: 5 }
        }
        KeyframeGroup {
            target: gauge; property: "reading"
            Keyframe { frame: 0; value: 182 }
            Keyframe { frame: 50; value: 196 }
            Keyframe { frame: 100; value: 182 }
        }
        KeyframeGroup {
            target: gauge; property: "accent"
            Keyframe { frame: 0; value: "#e0a020" }
            Keyframe { frame: 50; value: "#eab640" }
            Keyframe { frame: 100; value: "#e0a020" }
        }
        KeyframeGroup {
            target: gauge; property: "glow"
            Keyframe { frame: 0; value: 0.25 }
            Keyframe { frame: 50; value: 0.45 }
            Keyframe { frame: 100; value: 0.25 }
        }
        KeyframeGroup {
            target: gauge; property: "pulse"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 50; value: 1.03 }
            Keyframe { frame: 100; value: 1 }
        }
    }

    Timeline {
        id: warning
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: gauge; property: "needle"
            Keyframe { frame: 0; value: 78 }
            Keyframe { frame: 25; value: 86 }
            Keyframe { frame: 50; value: 80 }
            Keyframe { frame: 75; value: 88 }
            Keyframe { frame: 100; value: 78 }
        }
        KeyframeGroup {
            target: gauge; property: "reading"
            Keyframe { frame: 0; value: 262 }
            Keyframe { frame: 50; value: 271 }
            Keyframe { frame: 100; value: 262 }
        }
        KeyframeGroup {
            target: gauge; property: "accent"
            Keyframe { frame: 0; value: "#d8402a" }
            Keyframe { frame: 50; value: "#a82a1a" }
            Keyframe { frame: 100; value: "#d8402a" }
        }
        KeyframeGroup {
            target: gauge; property: "glow"
            Keyframe { frame: 0; value: 0.5 }
            Keyframe { frame: 50; value: 0.9 }
            Keyframe { frame: 100; value: 0.5 }
        }
        KeyframeGroup {
            target: gauge; property: "pulse"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 50; value: 1.08 }
            Keyframe { frame: 100; value: 1 }
        }
    }

    TimelineAnimation { id: calmLoop; from: 0; to: 100; duration: 2400; loops: Animation.Infinite; running: true }
    TimelineAnimation { id: alertLoop; from: 0; to: 100; duration: 1200; loops: Animation.Infinite; running: true }
    TimelineAnimation { id: warningLoop; from: 0; to: 100; duration: 600; loops: Animation.Infinite; running: true }

    TimelineAnimationNode { id: calmNode; timeline: calm; animation: calmLoop }
    TimelineAnimationNode { id: alertNode; timeline: alert; animation: alertLoop }
    TimelineAnimationNode { id: warningNode; timeline: warning; animation: warningLoop }

    SelectorNode {
        id: selector
        sources: [calmNode, alertNode, warningNode]
        currentIndex: root.stateIndex
        crossfadeDuration: 300
        outputEnabled: true
    }
}
