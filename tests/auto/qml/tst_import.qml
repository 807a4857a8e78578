// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtTest

TestCase {
    name: "Import"

    function create(source) {
        const object = Qt.createQmlObject(source, this, "inline")
        object.destroy()
    }

    function test_versions_data() {
        return [
            { tag: "no version", version: "" },
            { tag: "6.0", version: "6.0" },
            { tag: "6.8", version: "6.8" },
        ]
    }

    function test_versions(data) {
        for (const element of ["BlendAnimationNode", "BlendSpaceNode", "BlendSpace2DNode",
                               "SelectorNode", "TimelineAnimationNode"])
            create("import Morvane " + data.version + "\n" + element + " {}")
        create("import QtQml\nimport Morvane " + data.version + "\nQtObject { property BlendTreeNode node }")
    }

    function test_missingVersions_data() {
        return [ { tag: "5.0" }, { tag: "6.9" }, { tag: "7.0" } ]
    }

    function test_missingVersions(data) {
        let error = ""
        try {
            create("import Morvane " + data.tag + "\nBlendAnimationNode {}")
        } catch (e) {
            error = e.qmlErrors[0].message
        }
        verify(error.indexOf("version") >= 0, error)
    }

    function test_interfaceClassIsNotCreatable() {
        let error = ""
        try {
            create("import Morvane\nBlendTreeNode {}")
        } catch (e) {
            error = e.qmlErrors[0].message
        }
        verify(error.indexOf("Interface Class") >= 0, error)
    }

    function test_nodeTypedPropertyTakesBothElements() {
        const holder = Qt.createQmlObject(
            "import QtQml; import Morvane\n" +
            "QtObject { property BlendTreeNode node; property TimelineAnimationNode leaf: TimelineAnimationNode {}\n" +
            "           property BlendAnimationNode blend: BlendAnimationNode {}\n" +
            "           property BlendSpaceNode space: BlendSpaceNode {} }", this, "holder")
        holder.node = holder.space
        compare(holder.node, holder.space)
        holder.space.sources = [holder.leaf, holder.blend]
        compare(holder.space.sources.length, 2)
        compare(holder.space.sources[1], holder.blend)
        holder.node = holder.leaf
        compare(holder.node, holder.leaf)
        holder.node = holder.blend
        compare(holder.node, holder.blend)
        holder.blend.source1 = holder.leaf
        compare(holder.blend.source1, holder.leaf)
        holder.destroy()
    }

    function test_defaults() {
        const holder = Qt.createQmlObject(
            "import QtQml; import Morvane\n" +
            "QtObject { property TimelineAnimationNode leaf: TimelineAnimationNode {}\n" +
            "           property BlendAnimationNode blend: BlendAnimationNode {}\n" +
            "           property BlendSpaceNode space: BlendSpaceNode {}\n" +
            "           property SelectorNode selector: SelectorNode {} }", this, "defaults")
        compare(holder.leaf.currentFrame, -1)
        compare(holder.leaf.timeline, null)
        compare(holder.leaf.animation, null)
        compare(holder.leaf.outputEnabled, false)
        compare(holder.blend.weight, 0.5)
        compare(holder.blend.source1, null)
        compare(holder.blend.source2, null)
        compare(holder.space.sources.length, 0)
        compare(holder.space.positions, [])
        compare(holder.space.weights, [])
        compare(holder.space.value, 0)
        compare(holder.space.synchronizing, false)
        compare(holder.space.running, false)
        compare(holder.space.phase, 0)
        compare(holder.space.outputEnabled, false)
        compare(holder.selector.sources.length, 0)
        compare(holder.selector.currentIndex, 0)
        compare(holder.selector.crossfadeDuration, 0)
        compare(holder.selector.weights.length, 0)
        compare(holder.selector.fading, false)
        holder.destroy()
    }
}
