// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

Item {
    id: root

    Rectangle { id: box }

    Timeline {
        id: boxTimeline
        startFrame: 0
        endFrame: 100
        KeyframeGroup {
            target: box
            property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }

    TimelineAnimation { id: boxAnimation; from: 0; to: 100; duration: 1000; running: true }

    TimelineAnimationNode {
        id: leaf
        timeline: boxTimeline
        animation: boxAnimation
        currentFrame: 0
        outputEnabled: false
        onCurrentFrameChanged: box.visible = true
    }

    BlendAnimationNode {
        id: blend
        property BlendTreeNode input: leaf
        source1: blend.input
        source2: leaf
        weight: root.width > 10 ? 0.25 : 0.75
        mask: boxMask
        outputEnabled: false
        onWeightChanged: box.visible = true
        onMaskChanged: box.visible = true
        onSource1Changed: box.visible = true
        onSource2Changed: box.visible = true
        onOutputEnabledChanged: box.visible = true
        onFrameDataChanged: box.visible = true
    }

    PropertyMask {
        id: boxMask
        targets: [box, root]
        properties: ["x", "color"]
        descendants: true
        inverted: root.width > 10
        onTargetsChanged: box.visible = true
        onPropertiesChanged: box.visible = true
        onDescendantsChanged: box.visible = true
        onInvertedChanged: box.visible = true
    }

    AdditiveAnimationNode {
        base: blend
        additive: leaf
        reference: null
        weight: 1.5
        mask: PropertyMask { targets: [box] }
        outputEnabled: true
        onBaseChanged: box.visible = true
        onAdditiveChanged: box.visible = true
        onReferenceChanged: box.visible = true
        onWeightChanged: box.visible = true
        onMaskChanged: box.visible = true
    }

    SelectorNode {
        sources: [leaf, blend]
        currentIndex: root.width > 10 ? 1 : 0
        crossfadeDuration: 300
        onSourcesChanged: box.visible = true
        onCurrentIndexChanged: box.visible = true
        onCrossfadeDurationChanged: box.visible = true
        onWeightsChanged: box.width = weights[0] * 10
        onFadingChanged: box.visible = !fading
    }

    BlendSpace2DNode {
        sources: [leaf, blend]
        positions: [Qt.point(0, 0), Qt.point(1, root.width)]
        value: Qt.point(root.width, 0.5)
        synchronizing: true
        running: root.visible
        phase: 0.25
        onSourcesChanged: box.visible = true
        onPositionsChanged: box.visible = true
        onValueChanged: box.x = value.x
        onWeightsChanged: box.width = weights[0] * 10
        onTrianglesChanged: box.height = triangles.length
        onSynchronizingChanged: box.visible = synchronizing
        onRunningChanged: box.visible = running
        onPhaseChanged: box.opacity = phase
    }
}
