// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendanimationnode.h"
#include "qpropertymask_p.h"

/*!
    \qmltype BlendAnimationNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief Mixes the frame data of two nodes by a weight.

    At a \l weight at or below 0 the node's frame data is that of \l source1, at or above 1
    that of \l source2. In between, a property that both inputs hold is blended according to
    its type, and a property that only one input holds keeps that input's value.

    The node recomputes whenever an input's frame data changes and whenever the weight
    changes. Setting an input recomputes nothing by itself.

    A tree never holds a cycle: an input that is this node itself, or a node that has this
    node among its own inputs at any depth, is refused with a warning, and the input keeps its
    previous value. A node may still be both inputs of one blend node, or feed several
    branches that meet again higher up.
*/

/*!
    \qmlproperty BlendTreeNode BlendAnimationNode::source1

    The first input, taken whole at a weight at or below 0. The default is \c null.
*/

/*!
    \qmlproperty BlendTreeNode BlendAnimationNode::source2

    The second input, taken whole at a weight at or above 1. The default is \c null.
*/

/*!
    \qmlproperty real BlendAnimationNode::weight

    The mix between the inputs: 0 stands for \l source1, 1 for \l source2. Changes within
    qFuzzyCompare's tolerance are ignored; a step between infinities is a change. The default
    is \c 0.5.
*/

/*!
    \qmlproperty PropertyMask BlendAnimationNode::mask

    The properties that are mixed; every other property is \l source1's at every weight, and
    is left out where \l source1 lacks it. Setting the mask, and any change in it, recomputes
    the node; a mask that is destroyed is cleared and recomputes nothing. The default is
    \c null, which mixes every property.
*/


QBlendAnimationNode::QBlendAnimationNode(QObject *parent)
    : QBlendTreeNode(parent)
{
    setMixesOnRead(true);
    connect(this, &QBlendAnimationNode::weightChanged, this, &QBlendAnimationNode::sharesChanged);
    connect(this, &QBlendAnimationNode::weightChanged, this,
            &QBlendAnimationNode::handleInputFrameDataChanged);
}

QBlendTreeNode *QBlendAnimationNode::source1() const
{
    return m_source1;
}

void QBlendAnimationNode::setSource1(QBlendTreeNode *source)
{
    if (replaceInput(m_source1, source, QStringLiteral("source1")))
        Q_EMIT source1Changed();
}

QBlendTreeNode *QBlendAnimationNode::source2() const
{
    return m_source2;
}

void QBlendAnimationNode::setSource2(QBlendTreeNode *source)
{
    if (replaceInput(m_source2, source, QStringLiteral("source2")))
        Q_EMIT source2Changed();
}

void QBlendAnimationNode::inputFrameDataChanged(QBlendTreeNode *)
{
    handleInputFrameDataChanged();
}

void QBlendAnimationNode::inputDestroyed(QBlendTreeNode *input)
{
    if (m_source1 == input)
        setSource1(nullptr);
    if (m_source2 == input)
        setSource2(nullptr);
}

qreal QBlendAnimationNode::weight() const
{
    return m_weight;
}

void QBlendAnimationNode::setWeight(qreal weight)
{
    if (fuzzyCompare(m_weight, weight))
        return;
    m_weight = weight;
    Q_EMIT weightChanged();
}

QPropertyMask *QBlendAnimationNode::mask() const
{
    return m_mask;
}

void QBlendAnimationNode::setMask(QPropertyMask *mask)
{
    if (m_mask == mask)
        return;
    m_mask = mask;
    reconnectMask(m_maskConnections, m_mask, this, [this] { handleInputFrameDataChanged(); },
                  [this] {
                      m_mask = nullptr;
                      Q_EMIT maskChanged();
                  });
    handleInputFrameDataChanged();
    Q_EMIT maskChanged();
}

void QBlendAnimationNode::mixPostponed()
{
    handleInputFrameDataChanged();
}

// The weight as the mixing uses it; one that is not a number counts as 0.
qreal QBlendAnimationNode::inputShare(const QBlendTreeNode *input) const
{
    const qreal second = m_weight >= 1 ? 1 : m_weight > 0 ? m_weight : 0;
    return (input == m_source1 ? 1 - second : 0) + (input == m_source2 ? second : 0);
}

void QBlendAnimationNode::handleInputFrameDataChanged()
{
    if (postponesMixing())
        return;
    mixFrameData(m_source1, m_source2, m_weight, m_mask);
    Q_EMIT frameDataChanged();
}
