// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

/*
  An assist-mode panel in the form a design tool exports it: each Timeline enabled, its
  TimelineAnimations in its animations list, states that set a Timeline's currentFrame and
  enabled. MorvaneDashboard.qml is the same panel driven by a blend tree.
*/

import QtQuick
import QtQuick.Timeline

Rectangle {
    id: root
    width: 360
    height: 240
    color: "#1f2329"

    Rectangle {
        id: track
        x: 30
        y: 150
        width: 200
        height: 14
        color: "#343a44"
        radius: 7
    }

    Rectangle {
        id: assistBar
        objectName: "assistBar"
        x: 30
        y: 150
        width: 40
        height: 14
        color: "#3fa860"
        radius: 7
    }

    Rectangle {
        id: needle
        objectName: "needle"
        x: 127
        y: 40
        width: 6
        height: 90
        color: "#f4f1ea"
        radius: 3
        rotation: -60
        transformOrigin: Item.Bottom
    }

    Rectangle {
        id: glow
        objectName: "glow"
        x: 264
        y: 44
        width: 72
        height: 72
        color: "transparent"
        radius: 36
        border.color: "#f4f1ea"
        border.width: 3
        opacity: 0.2
        scale: 1
    }

    Rectangle {
        id: badge
        objectName: "badge"
        x: 276
        y: 56
        width: 48
        height: 48
        color: "#3fa860"
        radius: 24
    }

    Row {
        id: buttons
        x: 30
        y: 186
        spacing: 12

        Rectangle {
            width: 92
            height: 36
            color: "#343a44"
            radius: 6

            Text {
                anchors.centerIn: parent
                color: "#f4f1ea"
                text: "ECO"
            }

            MouseArea {
                id: ecoButton
                objectName: "ecoButton"
                anchors.fill: parent
                onClicked: root.state = "eco"
            }
        }

        Rectangle {
            width: 92
            height: 36
            color: "#343a44"
            radius: 6

            Text {
                anchors.centerIn: parent
                color: "#f4f1ea"
                text: "TOUR"
            }

            MouseArea {
                id: tourButton
                objectName: "tourButton"
                anchors.fill: parent
                onClicked: root.state = "tour"
            }
        }

        Rectangle {
            width: 92
            height: 36
            color: "#343a44"
            radius: 6

            Text {
                anchors.centerIn: parent
                color: "#f4f1ea"
                text: "BOOST"
            }

            MouseArea {
                id: boostButton
                objectName: "boostButton"
                anchors.fill: parent
                onClicked: root.state = "boost"
            }
        }
    }

    Timeline {
        id: modeTimeline
        animations: [
            TimelineAnimation {
                id: bootSweep
                duration: 900
                running: true
                loops: 1
                to: 100
                from: 0
                pingPong: true
                onFinished: root.state = "eco"
            }
        ]
        startFrame: 0
        endFrame: 100
        enabled: true

        KeyframeGroup {
            target: needle
            property: "rotation"
            Keyframe {
                frame: 0
                value: -60
            }
            Keyframe {
                frame: 50
                value: 0
            }
            Keyframe {
                frame: 100
                value: 60
            }
        }

        KeyframeGroup {
            target: assistBar
            property: "width"
            Keyframe {
                frame: 0
                value: 40
            }
            Keyframe {
                frame: 50
                value: 120
            }
            Keyframe {
                frame: 100
                value: 200
            }
        }

        KeyframeGroup {
            target: badge
            property: "color"
            Keyframe {
                frame: 0
                value: "#3fa860"
            }
            Keyframe {
                frame: 50
                value: "#e0a030"
            }
            Keyframe {
                frame: 100
                value: "#e0603a"
            }
        }
    }

    Timeline {
        id: pulseTimeline
        animations: [
            TimelineAnimation {
                id: pulse
                duration: 700
                running: true
                loops: -1
                to: 100
                from: 0
                pingPong: true
            }
        ]
        startFrame: 0
        endFrame: 100
        enabled: true

        KeyframeGroup {
            target: glow
            property: "opacity"
            Keyframe {
                frame: 0
                value: 0.2
            }
            Keyframe {
                frame: 100
                value: 0.9
            }
        }

        KeyframeGroup {
            target: glow
            property: "scale"
            Keyframe {
                frame: 0
                value: 1
            }
            Keyframe {
                easing.bezierCurve: [0.33, 0, 0.67, 1, 1, 1]
                frame: 100
                value: 1.15
            }
        }
    }

    states: [
        State {
            name: "eco"

            PropertyChanges {
                target: modeTimeline
                currentFrame: 0
                enabled: true
            }
        },
        State {
            name: "tour"

            PropertyChanges {
                target: modeTimeline
                currentFrame: 50
                enabled: true
            }
        },
        State {
            name: "boost"

            PropertyChanges {
                target: modeTimeline
                currentFrame: 100
                enabled: true
            }
        }
    ]
}
