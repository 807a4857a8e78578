// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendanimationnode.h"
#include "qblendvalues_p.h"

#include <QtCore/qset.h>
#include <QtCore/qvarlengtharray.h>
#include <QtQml/qqmlinfo.h>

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

    The mix between the inputs: 0 stands for \l source1, 1 for \l source2. The default is
    \c 0.5.
*/

namespace {

using FrameData = QHash<QQmlProperty, QVariant>;

// The value of one property from its two inputs, into result (which may be first): a null
// value gives way to the other.
void mix(QVariant &result, const QVariant &first, const QVariant &second, qreal weight)
{
    if (first.isNull())
        result = second;
    else if (second.isNull())
        result = first;
    else
        blendValuesInto(result, first, second, weight);
}

// Inputs that animate the same properties usually lay their tables out alike, so each entry of
// the first input is looked for at the same place in the second before it is looked up. The
// result starts as a copy of the first input, which keeps its layout without hashing again.
FrameData blendFrameData(const FrameData &first, const FrameData &second, qreal weight)
{
    FrameData result = first;
    qsizetype paired = 0;
    auto other = second.cbegin();
    for (auto it = result.begin(), end = result.end(); it != end; ++it) {
        const auto match = other != second.cend() && other.key() == it.key()
                ? other
                : second.constFind(it.key());
        if (match != second.cend()) {
            mix(it.value(), it.value(), match.value(), weight);
            ++paired;
        }
        if (other != second.cend())
            ++other;
    }
    if (paired == second.size())
        return result;
    for (auto it = second.cbegin(), end = second.cend(); it != end; ++it) {
        if (!first.contains(it.key()))
            result.insert(it.key(), it.value());
    }
    return result;
}

// The per-frame path: when this node alone holds its table and both inputs hold the same
// properties laid out as the table is, the values are mixed into the table where they stand.
// A mismatch found halfway leaves the table to be replaced whole by the caller.
bool blendInPlace(FrameData &table, const FrameData &first, const FrameData &second,
                  qreal weight)
{
    if (!table.isDetached() || table.size() != first.size() || table.size() != second.size())
        return false;
    auto a = first.cbegin();
    auto b = second.cbegin();
    for (auto it = table.begin(), end = table.end(); it != end; ++it, ++a, ++b) {
        if (!(a.key() == it.key()) || !(b.key() == it.key()))
            return false;
        mix(it.value(), a.value(), b.value(), weight);
    }
    return true;
}

// Whether target is source or lies below it. The tree is kept acyclic, so the walk ends.
bool reaches(const QBlendTreeNode *source, const QBlendTreeNode *target)
{
    QVarLengthArray<const QBlendTreeNode *, 32> pending { source };
    QSet<const QBlendTreeNode *> visited;
    while (!pending.isEmpty()) {
        const QBlendTreeNode *node = pending.back();
        pending.removeLast();
        if (node == target)
            return true;
        const auto *blend = qobject_cast<const QBlendAnimationNode *>(node);
        if (!blend || visited.contains(blend))
            continue;
        visited.insert(blend);
        if (blend->source1())
            pending.append(blend->source1());
        if (blend->source2())
            pending.append(blend->source2());
    }
    return false;
}

} // namespace

QBlendAnimationNode::QBlendAnimationNode(QObject *parent)
    : QBlendTreeNode(parent)
{
    connect(this, &QBlendAnimationNode::weightChanged, this,
            &QBlendAnimationNode::handleInputFrameDataChanged);
}

QBlendTreeNode *QBlendAnimationNode::source1() const
{
    return m_source1;
}

void QBlendAnimationNode::setSource1(QBlendTreeNode *source)
{
    if (m_source1 == source || refusesSource(source, "source1"))
        return;
    replaceSource(m_source1, source, m_source1Feed, m_source1Watch,
                  &QBlendAnimationNode::setSource1);
    Q_EMIT source1Changed();
}

QBlendTreeNode *QBlendAnimationNode::source2() const
{
    return m_source2;
}

void QBlendAnimationNode::setSource2(QBlendTreeNode *source)
{
    if (m_source2 == source || refusesSource(source, "source2"))
        return;
    replaceSource(m_source2, source, m_source2Feed, m_source2Watch,
                  &QBlendAnimationNode::setSource2);
    Q_EMIT source2Changed();
}

bool QBlendAnimationNode::refusesSource(const QBlendTreeNode *source, const char *name) const
{
    if (!source || !reaches(source, this))
        return false;
    qmlWarning(this).nospace() << "refusing " << name << ": the tree would contain a cycle";
    return true;
}

void QBlendAnimationNode::replaceSource(QBlendTreeNode *&source, QBlendTreeNode *newSource,
                                        QMetaObject::Connection &feed,
                                        QMetaObject::Connection &watch,
                                        void (QBlendAnimationNode::*setter)(QBlendTreeNode *))
{
    if (source) {
        disconnect(feed);
        disconnect(watch);
    }
    source = newSource;
    if (source) {
        feed = connect(source, &QBlendTreeNode::frameDataChanged, this,
                       &QBlendAnimationNode::handleInputFrameDataChanged);
        watch = connect(source, &QObject::destroyed, this,
                        [this, setter] { (this->*setter)(nullptr); });
    }
}

qreal QBlendAnimationNode::weight() const
{
    return m_weight;
}

void QBlendAnimationNode::setWeight(qreal weight)
{
    if (qFuzzyCompare(m_weight, weight))
        return;
    m_weight = weight;
    Q_EMIT weightChanged();
}

void QBlendAnimationNode::handleInputFrameDataChanged()
{
    // Copies (one reference count each): what the inputs do during this pass cannot affect it.
    const FrameData first = m_source1 ? frameDataOf(m_source1) : FrameData();
    const FrameData second = m_source2 ? frameDataOf(m_source2) : FrameData();
    const qreal weight = m_weight;

    if (weight <= 0) {
        m_frameData = first;
    } else if (weight >= 1) {
        m_frameData = second;
    } else if (!blendInPlace(m_frameData, first, second, weight)) {
        m_frameData = blendFrameData(first, second, weight);
    }
    Q_EMIT frameDataChanged();
}
