// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// A figure seen from above with five motions on a plane: idle in the middle, walking forward
// and back, and stepping to the left and to the right around it. A synchronizing
// BlendSpace2DNode mixes them by a 2D value that the arrow keys or the pad in the corner set
// (a Behavior smooths every change) and plays the mixed cycles at one phase. The pad draws the
// space's triangles and the value.
Rectangle {
    id: root

    property real stickX: 0
    property real stickY: 0
    property real smoothX: stickX
    property real smoothY: stickY
    property bool smoothing: true
    property bool playing: true
    readonly property point value: Qt.point(smoothX, smoothY)

    Behavior on smoothX {
        enabled: root.smoothing
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }
    Behavior on smoothY {
        enabled: root.smoothing
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    width: 480
    height: 360
    color: "#eef0ea"
    focus: true

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left)
            root.stickX = -1
        else if (event.key === Qt.Key_Right)
            root.stickX = 1
        else if (event.key === Qt.Key_Up)
            root.stickY = 1
        else if (event.key === Qt.Key_Down)
            root.stickY = -1
        else
            return
        event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right)
            root.stickX = 0
        else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
            root.stickY = 0
    }

    // Stripes on the floor, so that a step shows which way it goes.
    Repeater {
        model: Array.from({ length: 9 }, (_, i) => ({ y: 20 + i * 40, width: root.width }))
        Rectangle {
            required property var modelData
            x: 0; y: modelData.y; width: modelData.width; height: 1
            color: "#d6d9cf"
        }
    }

    Item {
        id: figure

        property real leftFoot
        property real rightFoot
        property real side
        property real lean
        property real breath: 1
        property color suit: "#6a7fa6"

        x: 200 + side
        y: 190
        scale: 1.8

        Rectangle {
            x: -26; y: -12 - figure.leftFoot; width: 16; height: 30; radius: 7
            color: Qt.darker(figure.suit, 1.5)
        }
        Rectangle {
            x: 10; y: -12 - figure.rightFoot; width: 16; height: 30; radius: 7
            color: Qt.darker(figure.suit, 1.5)
        }
        Rectangle {
            x: -40; y: -16; width: 80; height: 32; radius: 16
            color: figure.suit
            rotation: figure.lean
            scale: figure.breath
        }
        Rectangle {
            x: -16; y: -16; width: 32; height: 32; radius: 16
            color: "#e9c29c"
            rotation: figure.lean
            Rectangle { x: 11; y: -3; width: 10; height: 8; radius: 4; color: "#c49a74" }
        }
    }

    Timeline {
        id: idle
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "leftFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "rightFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "side"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "lean"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "breath"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 50; value: 1.06 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#6a7fa6" }
            Keyframe { frame: 100; value: "#6a7fa6" }
        }
    }

    Timeline {
        id: forward
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "leftFoot"
            Keyframe { frame: 0; value: 22 }
            Keyframe { frame: 50; value: -22 }
            Keyframe { frame: 100; value: 22 }
        }
        KeyframeGroup {
            target: figure; property: "rightFoot"
            Keyframe { frame: 0; value: -22 }
            Keyframe { frame: 50; value: 22 }
            Keyframe { frame: 100; value: -22 }
        }
        KeyframeGroup {
            target: figure; property: "side"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "lean"
            Keyframe { frame: 0; value: -6 }
            Keyframe { frame: 50; value: 6 }
            Keyframe { frame: 100; value: -6 }
        }
        KeyframeGroup {
            target: figure; property: "breath"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#3fa860" }
            Keyframe { frame: 100; value: "#3fa860" }
        }
    }

    Timeline {
        id: back
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "leftFoot"
            Keyframe { frame: 0; value: -14 }
            Keyframe { frame: 50; value: 14 }
            Keyframe { frame: 100; value: -14 }
        }
        KeyframeGroup {
            target: figure; property: "rightFoot"
            Keyframe { frame: 0; value: 14 }
            Keyframe { frame: 50; value: -14 }
            Keyframe { frame: 100; value: 14 }
        }
        KeyframeGroup {
            target: figure; property: "side"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "lean"
            Keyframe { frame: 0; value: 3 }
            Keyframe { frame: 50; value: -3 }
            Keyframe { frame: 100; value: 3 }
        }
        KeyframeGroup {
            target: figure; property: "breath"
            Keyframe { frame: 0; value: 0.97 }
            Keyframe { frame: 100; value: 0.97 }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#d49a2a" }
            Keyframe { frame: 100; value: "#d49a2a" }
        }
    }

    Timeline {
        id: left
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "leftFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "rightFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "side"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 25; value: -30 }
            Keyframe { frame: 50; value: -12 }
            Keyframe { frame: 75; value: -30 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "lean"
            Keyframe { frame: 0; value: -14 }
            Keyframe { frame: 100; value: -14 }
        }
        KeyframeGroup {
            target: figure; property: "breath"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#8a55b8" }
            Keyframe { frame: 100; value: "#8a55b8" }
        }
    }

    Timeline {
        id: right
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "leftFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "rightFoot"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "side"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 25; value: 30 }
            Keyframe { frame: 50; value: 12 }
            Keyframe { frame: 75; value: 30 }
            Keyframe { frame: 100; value: 0 }
        }
        KeyframeGroup {
            target: figure; property: "lean"
            Keyframe { frame: 0; value: 14 }
            Keyframe { frame: 100; value: 14 }
        }
        KeyframeGroup {
            target: figure; property: "breath"
            Keyframe { frame: 0; value: 1 }
            Keyframe { frame: 100; value: 1 }
        }
        KeyframeGroup {
            target: figure; property: "suit"
            Keyframe { frame: 0; value: "#2a9c9c" }
            Keyframe { frame: 100; value: "#2a9c9c" }
        }
    }

    // The cycles' ranges and lengths; the blend space plays them, so they never run.
    TimelineAnimation { id: idleCycle; from: 0; to: 100; duration: 2400 }
    TimelineAnimation { id: forwardCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: backCycle; from: 0; to: 100; duration: 1300 }
    TimelineAnimation { id: leftCycle; from: 0; to: 100; duration: 1100 }
    TimelineAnimation { id: rightCycle; from: 0; to: 100; duration: 1100 }

    TimelineAnimationNode { id: idleNode; timeline: idle; animation: idleCycle }
    TimelineAnimationNode { id: forwardNode; timeline: forward; animation: forwardCycle }
    TimelineAnimationNode { id: backNode; timeline: back; animation: backCycle }
    TimelineAnimationNode { id: leftNode; timeline: left; animation: leftCycle }
    TimelineAnimationNode { id: rightNode; timeline: right; animation: rightCycle }

    BlendSpace2DNode {
        id: plane
        sources: [idleNode, forwardNode, backNode, leftNode, rightNode]
        positions: [Qt.point(0, 0), Qt.point(0, 1), Qt.point(0, -1), Qt.point(-1, 0),
                    Qt.point(1, 0)]
        value: root.value
        synchronizing: true
        running: root.playing
        outputEnabled: true
    }

    Text {
        x: 16; y: root.height - 28
        text: "arrow keys or the pad: forward, back, left, right"
        color: "#6d6f64"
    }

    // The plane from -1.25 to 1.25 both ways, up being forward: the triangles, the points, and
    // the value, in plain items. Pressing or dragging on it sets the value.
    Rectangle {
        id: pad
        objectName: "pad"
        x: root.width - width - 12; y: 12; width: 132; height: 132
        radius: 6
        color: "#fbfbf8"
        border.color: "#c9cbc1"

        readonly property real reach: 1.25

        function toPad(point) {
            return Qt.point((point.x / reach + 1) * width / 2, (1 - point.y / reach) * height / 2)
        }

        // Each triangle's edges as thin bars, then a dot per point, larger by its weight.
        readonly property var edges: {
            const corners = plane.triangles
            let bars = []
            for (let first = 0; first + 2 < corners.length; first += 3) {
                for (let i = 0; i < 3; ++i) {
                    const from = toPad(plane.positions[corners[first + i]])
                    const to = toPad(plane.positions[corners[first + (i + 1) % 3]])
                    bars.push({ x: from.x, y: from.y,
                                length: Math.hypot(to.x - from.x, to.y - from.y),
                                angle: Math.atan2(to.y - from.y, to.x - from.x) * 180 / Math.PI })
                }
            }
            return bars
        }
        readonly property var dots: {
            let dots = []
            for (let index = 0; index < plane.positions.length; ++index) {
                const centre = toPad(plane.positions[index])
                dots.push({ x: centre.x, y: centre.y, size: 6 + 10 * (plane.weights[index] || 0) })
            }
            return dots
        }

        Repeater {
            model: pad.edges
            Rectangle {
                required property var modelData
                x: modelData.x; y: modelData.y - 0.5
                width: modelData.length; height: 1
                transformOrigin: Item.Left
                rotation: modelData.angle
                color: "#9aa08f"
            }
        }
        Repeater {
            model: pad.dots
            Rectangle {
                required property var modelData
                x: modelData.x - width / 2; y: modelData.y - height / 2
                width: modelData.size; height: width; radius: width / 2
                color: "#4d5446"
            }
        }
        Rectangle {
            id: marker
            readonly property point centre: pad.toPad(plane.value)
            width: 10; height: 10; radius: 5
            x: marker.centre.x - 5; y: marker.centre.y - 5
            color: figure.suit
            border.color: "white"
        }

        MouseArea {
            anchors.fill: parent
            function steer(mouse) {
                root.stickX = Math.max(-pad.reach, Math.min(pad.reach,
                                       (mouse.x / width * 2 - 1) * pad.reach))
                root.stickY = Math.max(-pad.reach, Math.min(pad.reach,
                                       (1 - mouse.y / height * 2) * pad.reach))
            }
            onPressed: (mouse) => steer(mouse)
            onPositionChanged: (mouse) => steer(mouse)
        }
    }

}
