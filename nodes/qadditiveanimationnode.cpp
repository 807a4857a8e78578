// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qadditiveanimationnode.h"
#include "qpropertymask_p.h"

/*!
    \qmltype AdditiveAnimationNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief Adds the motion of one node on top of the pose of another.

    The frame data is \c {base + weight * (additive - reference)}, property by property: the
    change of the \l additive input from its \l reference pose, scaled by the \l weight, on
    top of the \l base. Without a reference, the additive input's values are the changes
    themselves, as in a Timeline authored as offsets from zero; where the reference lacks a
    property, the additive value is its change.

    Only the base's properties are in the frame data: a property that only the additive input
    holds is left out, and one that only the base holds keeps the base's value, as do values
    of types without arithmetic. At a weight at or below 0, or not a number, the frame data is
    the base's. With a \l mask, only the properties inside it are changed.

    The node recomputes whenever an input's frame data changes, and when an input, the
    weight or the mask (or anything in the mask) changes. An input that would make the tree
    a cycle is refused with a warning, and the input keeps its previous value. An input or a
    mask that is destroyed is cleared, and the frame data is kept until the next change.
*/

/*!
    \qmlproperty BlendTreeNode AdditiveAnimationNode::base

    The pose that the motion is added to. The default is \c null, which gives empty frame
    data.
*/

/*!
    \qmlproperty BlendTreeNode AdditiveAnimationNode::additive

    The motion that is added: its change from \l reference. The default is \c null, which
    adds nothing.
*/

/*!
    \qmlproperty BlendTreeNode AdditiveAnimationNode::reference

    The pose from which the additive input's change is measured. The default is \c null: the
    additive input's values are the changes.
*/

/*!
    \qmlproperty real AdditiveAnimationNode::weight

    The scale of the change. It is not clamped: above 1 the motion is exaggerated. At or
    below 0, or not a number, the frame data is the base's. Changes within qFuzzyCompare's
    tolerance are ignored; a step between infinities is a change. The default is \c 1.
*/

/*!
    \qmlproperty PropertyMask AdditiveAnimationNode::mask

    The properties that the motion is added to; every other property keeps the base's value.
    The default is \c null, which adds to every property.
*/

QAdditiveAnimationNode::QAdditiveAnimationNode(QObject *parent)
    : QBlendTreeNode(parent)
{
    setMixesOnRead(true);
    connect(this, &QAdditiveAnimationNode::weightChanged, this,
            &QAdditiveAnimationNode::sharesChanged);
}

QBlendTreeNode *QAdditiveAnimationNode::base() const
{
    return m_base;
}

void QAdditiveAnimationNode::setBase(QBlendTreeNode *base)
{
    if (!replaceInput(m_base, base, QStringLiteral("base")))
        return;
    update();
    Q_EMIT baseChanged();
}

QBlendTreeNode *QAdditiveAnimationNode::additive() const
{
    return m_additive;
}

void QAdditiveAnimationNode::setAdditive(QBlendTreeNode *additive)
{
    if (!replaceInput(m_additive, additive, QStringLiteral("additive")))
        return;
    update();
    Q_EMIT additiveChanged();
}

QBlendTreeNode *QAdditiveAnimationNode::reference() const
{
    return m_reference;
}

void QAdditiveAnimationNode::setReference(QBlendTreeNode *reference)
{
    if (!replaceInput(m_reference, reference, QStringLiteral("reference")))
        return;
    update();
    Q_EMIT referenceChanged();
}

qreal QAdditiveAnimationNode::weight() const
{
    return m_weight;
}

void QAdditiveAnimationNode::setWeight(qreal weight)
{
    if (fuzzyCompare(m_weight, weight))
        return;
    m_weight = weight;
    update();
    Q_EMIT weightChanged();
}

QPropertyMask *QAdditiveAnimationNode::mask() const
{
    return m_mask;
}

void QAdditiveAnimationNode::setMask(QPropertyMask *mask)
{
    if (m_mask == mask)
        return;
    m_mask = mask;
    reconnectMask(m_maskConnections, m_mask, this, [this] { update(); },
                  [this] {
                      m_mask = nullptr;
                      Q_EMIT maskChanged();
                  });
    update();
    Q_EMIT maskChanged();
}

void QAdditiveAnimationNode::inputFrameDataChanged(QBlendTreeNode *)
{
    update();
}

// Only lets go: the input may be one of many objects being destroyed.
void QAdditiveAnimationNode::inputDestroyed(QBlendTreeNode *input)
{
    if (replaceInput(m_base, m_base == input ? nullptr : m_base, QString()))
        Q_EMIT baseChanged();
    if (replaceInput(m_additive, m_additive == input ? nullptr : m_additive, QString()))
        Q_EMIT additiveChanged();
    if (replaceInput(m_reference, m_reference == input ? nullptr : m_reference, QString()))
        Q_EMIT referenceChanged();
}

// The base is shown whole; the reference only measures the change.
qreal QAdditiveAnimationNode::inputShare(const QBlendTreeNode *input) const
{
    const qreal added = m_weight > 0 ? m_weight : 0;
    return (input == m_base ? 1 : 0) + (input == m_additive ? added : 0);
}

void QAdditiveAnimationNode::update()
{
    if (m_weight > 0)
        addFrameData(m_base, m_additive, m_reference, m_weight, m_mask);
    else
        takeFrameData(m_base);
    Q_EMIT frameDataChanged();
}
