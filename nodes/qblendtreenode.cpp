// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendtreenode.h"
// The output's list of writes, which the node's constructor and destructor make and destroy.
#include "engine/qqtaccess_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlinfo.h>

#include <cmath>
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
    \qmlproperty bool BlendTreeNode::writeOncePerFrame

    Whether an output node writes once per frame instead of each time its frame data changes.
    The write then comes after every animation of the frame has advanced and before the
    window's items are polished, so the frame shows this frame's values, also where
    positioners and layouts place items by them. A node in no window writes on the next pass
    of the event loop. Every node below such an output then computes its frame data at most
    once per frame, and each leaf samples at most once per frame, whatever their kinds (a node
    whose input also feeds another node computes at each change, as without it); a
    BlendAnimationNode or a OneShotNode that writes once per frame and feeds no other node
    also emits frameDataChanged() only then. Switching it off writes what waits at once. The
    default is \c false.
*/

/*!
    \qmlsignal BlendTreeNode::frameDataChanged()

    Emitted each time the node has replaced its frame data. A node writes its own output
    before any other handler of this signal runs.
*/

/*!
    \qmlproperty real BlendTreeNode::effectiveWeight

    Read-only: the node's share of what an output shows. Along a path from the node up to a
    node whose \l outputEnabled is on, the shares with which each node mixes its input are
    multiplied; the products are summed over the paths to that node, and the largest sum over
    such nodes is the effective weight. A node whose own output is on has \c 1, a node with no
    output at or above it \c 0.

    An input's share is the one its node mixes it with: under a SelectorNode or a
    BlendSpaceNode, its entry in \c weights; under a BlendAnimationNode at weight \c w,
    \c{1 - w} for \c source1 and \c w for \c source2, with \c w taken as \c 0 at or below 0
    (and for \c NaN) and as \c 1 at or above 1; under an AdditiveAnimationNode, the base has
    the node's share, the additive input that share times the node's weight (none at or below
    0), the reference none. A PropertyMask changes no share.

    The value is found when it is read. The node announces a change from the first time the
    property is read (as a binding does) on: after the change of a weight, an input or an
    output in the tree, it checks its value on the next pass of the event loop.
*/

QBlendTreeNode::QBlendTreeNode(QObject *parent) : QObject(parent)
{
    // Made first, so a node writes its own output and tells its consumers before any other
    // handler of its frame data runs.
    connect(this, &QBlendTreeNode::frameDataChanged, this, &QBlendTreeNode::publishFrameData);
    connect(this, &QBlendTreeNode::outputEnabledChanged, this,
            &QBlendTreeNode::handleFrameDataChanged);
}

QBlendTreeNode::~QBlendTreeNode()
{
    m_effectiveWeight.unwatch();
    sharesChanged();
    qCDebug(lcTree).noquote() << "node" << QNodeDescription::name(this) << "destroyed";
    QNodeEdges::dropNotifications(this);
    // Consumers let go of this node while it is still a node. Whatever a consumer keeps, the
    // edges go, and a consumer that deletes itself meanwhile removes its own.
    while (!m_edges.consumers().isEmpty()) {
        const QPointer<QBlendTreeNode> consumer = m_edges.consumers().constFirst();
        QBlendTreeNode *const address = consumer.data();
        consumer->m_table.settleBefore(consumer, this);
        consumer->inputDestroyed(this);
        if (consumer)
            consumer->m_edges.dropInput(this);
        m_edges.dropConsumer(address);
    }
    m_edges.leaveInputs(this);
}

qsizetype QBlendTreeNode::propertyCount() const
{
    const QBlendTreeNode *const shown = QFrameTable::shownNode(this);
    return shown->m_table.count(shown);
}

bool QBlendTreeNode::hasFrameData() const
{
    return m_computed;
}

bool QBlendTreeNode::hasWarned() const
{
    return m_warned;
}

bool QBlendTreeNode::warns(const QLoggingCategory &category) const
{
    m_warned = true;
    return category.isWarningEnabled();
}

qreal QBlendTreeNode::effectiveWeight() const
{
    return m_effectiveWeight.read(this);
}

qreal QBlendTreeNode::inputShare(const QBlendTreeNode *) const
{
    return 0;
}

void QBlendTreeNode::sharesChanged()
{
    QEffectiveWeight::sharesChanged(this);
}

bool QBlendTreeNode::outputEnabled() const
{
    return m_output.isEnabled();
}

bool QBlendTreeNode::writeOncePerFrame() const
{
    return m_output.writesOncePerFrame();
}

void QBlendTreeNode::setOutputEnabled(bool enabled)
{
    if (m_output.isEnabled() == enabled)
        return;
    m_output.setEnabled(enabled);
    sharesChanged();
    Q_EMIT outputEnabledChanged();
}

void QBlendTreeNode::setWriteOncePerFrame(bool once)
{
    if (m_output.writesOncePerFrame() == once)
        return;
    m_output.setWritesOncePerFrame(once);
    if (!once)
        flushOutput();
    Q_EMIT writeOncePerFrameChanged();
}

void QBlendTreeNode::flushOutput()
{
    m_output.flush(this);
}

bool QBlendTreeNode::postponesMixing()
{
    return m_output.postponesMixing(this, m_edges.consumers().isEmpty());
}

void QBlendTreeNode::mixPostponed()
{
}

bool QBlendTreeNode::handleFrameDataChanged()
{
    return m_output.frameDataChanged(this);
}

// A write that deletes this node tells no consumer.
void QBlendTreeNode::publishFrameData()
{
    m_table.closePlan();
    if (!m_output.frameDataChanged(this))
        return;
    m_computed = true;
    m_edges.notifyConsumers(this);
}

bool QBlendTreeNode::fuzzyCompare(qreal first, qreal second)
{
    if (qIsFinite(first) && qIsFinite(second))
        return qFuzzyCompare(first, second);
    return first == second;
}

bool QBlendTreeNode::replaceFinite(qreal &member, qreal value, const char *name) const
{
    if (!qIsFinite(value)) {
        qmlNodeWarning(lcTree, this).nospace() << name << " must be a finite number: ignored";
        return false;
    }
    if (fuzzyCompare(member, value))
        return false;
    member = value;
    return true;
}

qreal QBlendTreeNode::progressBetween(qreal value, qreal low, qreal high)
{
    const qreal span = high - low;
    if (std::isfinite(span))
        return (value - low) / span;
    return (value / 2 - low / 2) / (high / 2 - low / 2);
}

qreal QBlendTreeNode::placeBetween(qreal progress, qreal low, qreal high)
{
    const qreal span = high - low;
    if (std::isfinite(span))
        return low + progress * span;
    return 2 * (low / 2 + progress * (high / 2 - low / 2));
}

qreal QBlendTreeNode::wrappedShare(qreal share)
{
    share -= std::floor(share);
    return share < 1 ? share : 0;
}
void QBlendTreeNode::inputFrameDataChanged(QBlendTreeNode *)
{
}

bool QBlendTreeNode::cyclePhase(qreal *) const
{
    return false;
}

void QBlendTreeNode::seekCycle(qreal)
{
}

bool QBlendTreeNode::playsCycleBackward() const
{
    return false;
}

void QBlendTreeNode::cycleChanged()
{
    const QList<QBlendTreeNode *> consumers = m_edges.consumers();
    const QPointer<QBlendTreeNode> alive(this);
    for (QBlendTreeNode *consumer : consumers) {
        if (!alive)
            return;
        if (m_edges.consumers().contains(consumer))
            consumer->inputCycleChanged(this);
    }
}

void QBlendTreeNode::inputCycleChanged(QBlendTreeNode *)
{
}

QDrivenSource *QBlendTreeNode::drivenSource()
{
    return nullptr;
}

void QBlendTreeNode::inputDestroyed(QBlendTreeNode *input)
{
    for (int records = m_edges.records(input); records > 0; --records)
        removeInput(input);
}

bool QBlendTreeNode::refusesInput(const QBlendTreeNode *input, const QString &name) const
{
    if (!input)
        return false;
    if (input->thread() != thread()) {
        qmlNodeWarning(lcTree, this).nospace().noquote()
            << "refusing " << name << ": it lives in another thread than this node";
        return true;
    }
    if (!QNodeEdges::closesCycle(input, this))
        return false;
    qmlNodeWarning(lcTree, this).nospace().noquote()
        << "refusing " << name << ": the tree would contain a cycle";
    return true;
}

void QBlendTreeNode::addInput(QBlendTreeNode *input)
{
    if (!input)
        return;
    // A consumer that shows the input's table in place of its own, or plans to read it, could
    // now be read after the table changed and before it is told: each takes its table now.
    settleFrameData();
    for (QBlendTreeNode *consumer : input->m_edges.consumers())
        consumer->m_table.settleBefore(consumer, input);
    m_edges.add(this, input);
    sharesChanged();
    qCDebug(lcTree).noquote() << QNodeDescription::label(this) << "takes input"
                              << QNodeDescription::label(input);
}

void QBlendTreeNode::removeInput(QBlendTreeNode *input)
{
    const int records = input ? m_edges.records(input) : 0;
    if (records == 0)
        return;
    settleFrameData();
    // Told first, while the input is still below this node.
    sharesChanged();
    if (records == 1 && m_table.shows(input))
        m_table.ownTable(this, true);
    m_edges.remove(this, input);
    qCDebug(lcTree).noquote() << QNodeDescription::label(this) << "lets go of input"
                              << QNodeDescription::label(input);
}

bool QBlendTreeNode::replaceInput(QBlendTreeNode *&member, QBlendTreeNode *input,
                                  const QString &name)
{
    if (member == input || refusesInput(input, name))
        return false;
    removeInput(member);
    member = input;
    addInput(member);
    return true;
}

QHash<QQmlProperty, QVariant> &QBlendTreeNode::frameData()
{
    m_table.handOut(this);
    return m_frameData;
}

const QHash<QQmlProperty, QVariant> &QBlendTreeNode::frameDataOf(const QBlendTreeNode *node)
{
    return QFrameTable::mirror(QFrameTable::current(node));
}

void QBlendTreeNode::setFrameDataPending(bool pending)
{
    m_table.setPending(pending);
}

void QBlendTreeNode::computePendingFrameData()
{
}

void QBlendTreeNode::settleFrameData()
{
    m_table.settle(this);
}

void QBlendTreeNode::setFrameData(QHash<QQmlProperty, QVariant> &&table,
                                  QList<QQmlProperty> &&order)
{
    m_frameDataHandedOut = false;
    m_table.setTable(this, std::move(table), std::move(order));
}

void QBlendTreeNode::setFrameData(QFrameSlots &&entries)
{
    m_frameDataHandedOut = false;
    m_table.setTable(this, std::move(entries));
}

bool QBlendTreeNode::mayUpdateInPlace() const
{
    return !m_frameDataHandedOut && m_table.tableSlots().isDetached();
}

void QBlendTreeNode::frameLayoutChanged()
{
    m_table.layoutChanged();
}

void QBlendTreeNode::takeFrameData(const QBlendTreeNode *input)
{
    m_table.take(this, input);
}

void QBlendTreeNode::copyFrameData(const QBlendTreeNode *input)
{
    m_table.copy(this, input);
}

void QBlendTreeNode::takeFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                                   const QPropertyMask *mask)
{
    m_table.take(this, first, second, mask);
}

void QBlendTreeNode::blendFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                                    qreal weight, const QPropertyMask *mask)
{
    m_table.blend(this, first, second, weight, mask);
}

void QBlendTreeNode::addFrameData(const QBlendTreeNode *base, const QBlendTreeNode *additive,
                                  const QBlendTreeNode *reference, qreal weight,
                                  const QPropertyMask *mask)
{
    m_table.add(this, base, additive, reference, weight, mask);
}

void QBlendTreeNode::mixFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                                  qreal weight, const QPropertyMask *mask)
{
    if (weight <= 0)
        takeFrameData(first);
    else if (weight >= 1 && mask)
        takeFrameData(first, second, mask);
    else if (weight >= 1)
        takeFrameData(second);
    else
        blendFrameData(first, second, weight, mask);
}
