// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendtreenode.h"

/*!
    \qmltype BlendTreeNode
    \inqmlmodule Morvane
    \brief The base of every node of a blend tree.

    A node holds frame data: the value that each animated property is to take for the node's
    current state. Subclasses fill it: TimelineAnimationNode samples a Timeline,
    BlendAnimationNode mixes two other nodes. BlendTreeNode cannot be created; it is the type
    of properties that accept any node, such as BlendAnimationNode::source1.
*/

/*!
    \qmlproperty bool BlendTreeNode::outputEnabled

    Whether the node writes its frame data into the animated properties each time the frame
    data changes. Switching it on writes the current frame data at once; switching it off
    writes nothing, and the properties keep their last values. The default is \c false.
*/

/*!
    \qmlsignal BlendTreeNode::frameDataChanged()

    Emitted each time the node has replaced its frame data. A node writes its own output
    before any other handler of this signal runs.
*/

QBlendTreeNode::QBlendTreeNode(QObject *parent)
    : QObject(parent)
{
    // Made first, so a node writes its own output before any consumer of its frame data runs.
    connect(this, &QBlendTreeNode::frameDataChanged, this, &QBlendTreeNode::handleFrameDataChanged);
    connect(this, &QBlendTreeNode::outputEnabledChanged, this,
            &QBlendTreeNode::handleFrameDataChanged);
}

QHash<QQmlProperty, QVariant> &QBlendTreeNode::frameData()
{
    m_frameDataHandedOut = true;
    return m_frameData;
}

bool QBlendTreeNode::outputEnabled() const
{
    return m_outputEnabled;
}

void QBlendTreeNode::setOutputEnabled(bool enabled)
{
    if (m_outputEnabled == enabled)
        return;
    m_outputEnabled = enabled;
    Q_EMIT outputEnabledChanged();
}

void QBlendTreeNode::handleFrameDataChanged()
{
    if (!m_outputEnabled)
        return;
    // A write can run bindings that make this node replace its table; the local copy keeps the
    // walked storage alive until the pass ends.
    const QHash<QQmlProperty, QVariant> frameData = m_frameData;
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it)
        it.key().write(it.value());
}
