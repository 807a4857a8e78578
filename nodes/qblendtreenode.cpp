// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendtreenode.h"
#include "engine/qqtaccess_p.h"
#include "qframemixing_p.h"
#include "qframeslots_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"
#include "qoutputscheduler_p.h"

#include <QtCore/qpointer.h>
#include <QtCore/qlist.h>
#include <QtCore/qset.h>
#include <QtCore/qthread.h>
#include <QtCore/qvarlengtharray.h>
#include <QtQml/qqmlinfo.h>

#include <atomic>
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
    of the event loop. A BlendAnimationNode that writes once per frame and feeds no other node
    also mixes its inputs only then, and emits frameDataChanged() then. Switching it off
    writes what waits at once. The default is \c false.
*/

/*!
    \qmlsignal BlendTreeNode::frameDataChanged()

    Emitted each time the node has replaced its frame data. A node writes its own output
    before any other handler of this signal runs.
*/

QBlendTreeNode::QBlendTreeNode(QObject *parent) : QObject(parent)
{
    // Made first, so a node writes its own output and tells its consumers before any other
    // handler of its frame data runs.
    connect(this, &QBlendTreeNode::frameDataChanged, this, &QBlendTreeNode::publishFrameData);
    connect(this, &QBlendTreeNode::outputEnabledChanged, this,
            &QBlendTreeNode::handleFrameDataChanged);
}

namespace {

// A change of frame data travels up the tree depth first. For the first levels it does so by
// recursion, as a signal would; deeper, each level is queued on this thread's stack of
// notifications and walked by the deepest caller still recursing, so a tree of any depth
// propagates in bounded stack, in the same order.
struct Notification
{
    QBlendTreeNode *input;
    QList<QBlendTreeNode *> consumers;
    qsizetype next;
};
constexpr int RecursionLimit = 64;
constexpr int MaxOutputReentry = 8;
thread_local int t_depth = 0;
thread_local QList<Notification> t_notifications;

} // namespace

QBlendTreeNode::~QBlendTreeNode()
{
    unwatchWeight();
    sharesChanged();
    qCDebug(lcTree).noquote() << "node" << QNodeDescription::name(this) << "destroyed";
    // A queued notification from this node is dropped; t_depth is checked first because the
    // list itself may be gone when a node is destroyed at the thread's exit.
    if (t_depth > 0) {
        for (Notification &notification : t_notifications) {
            if (notification.input == this)
                notification.input = nullptr;
        }
    }
    // Consumers let go of this node while it is still a node. Whatever a consumer keeps, the
    // edges go, and a consumer that deletes itself meanwhile removes its own.
    while (!m_consumers.isEmpty()) {
        const QPointer<QBlendTreeNode> consumer = m_consumers.constFirst();
        QBlendTreeNode *const address = consumer.data();
        consumer->settleFrameData();
        if (consumer->m_shown == this)
            consumer->ownTable(true);
        consumer->inputDestroyed(this);
        if (consumer)
            consumer->m_inputs.remove(this);
        m_consumers.removeAll(address);
    }
    for (auto it = m_inputs.cbegin(), end = m_inputs.cend(); it != end; ++it) {
        for (int record = 0; record < it.value(); ++record)
            it.key()->m_consumers.removeOne(this);
    }
}

QHash<QQmlProperty, QVariant> &QBlendTreeNode::frameData()
{
    m_mirrored = true;
    settleFrameData();
    ownTable(true);
    m_frameDataHandedOut = true;
    storageChanged(0);
    return m_frameData;
}

const QHash<QQmlProperty, QVariant> &QBlendTreeNode::frameDataOf(const QBlendTreeNode *node)
{
    return current(node)->m_frameData;
}

void QBlendTreeNode::setFrameDataPending(bool pending)
{
    m_pending = pending;
}

void QBlendTreeNode::computePendingFrameData()
{
}

void QBlendTreeNode::settleFrameData()
{
    if (!std::exchange(m_pending, false))
        return;
    if (m_plan.isEmpty())
        computePendingFrameData();
    else
        replayPlan();
}

// A node that feeds no other node is read as soon as it announces its table, by its output, or
// never: it has nothing to gain from a plan, unless its output waits for the frame.
bool QBlendTreeNode::planned(const PlanStep &step, bool deferrable)
{
    if (m_replaying)
        return false;
    const bool opened = !std::exchange(m_planOpen, true);
    if (opened && !m_plan.isEmpty() && step.first != this && step.second != this
        && step.third != this) {
        m_plan.clear();
        m_pending = false;
    }
    const bool readLater = !m_consumers.isEmpty() || (m_writeOncePerFrame && m_outputEnabled);
    const bool waits = deferrable && readLater && mayDefer()
        && m_plan.size() < MaxPlanSteps && readsOnlyExclusively(step.first)
        && readsOnlyExclusively(step.second) && readsOnlyExclusively(step.third);
    if (!waits) {
        if (m_pending)
            settleFrameData();
        return false;
    }
    m_plan.append(step);
    m_pending = true;
    return true;
}

bool QBlendTreeNode::readsOnlyExclusively(const QBlendTreeNode *input) const
{
    return !input || input == this
        || (input->m_consumers.size() == 1 && input->m_consumers.constFirst() == this);
}

void QBlendTreeNode::replayPlan()
{
    // The mixing calls neither announce nor plan anything on this node meanwhile.
    m_pending = false;
    m_replaying = true;
    for (const PlanStep &step : std::as_const(m_plan)) {
        switch (step.kind) {
        case PlanStep::Take:
            takeFrameData(step.first);
            break;
        case PlanStep::Copy:
            copyFrameData(step.first);
            break;
        case PlanStep::Blend:
            blendFrameData(step.first, step.second, step.weight);
            break;
        case PlanStep::Add:
            addFrameData(step.first, step.second, step.third, step.weight, nullptr);
            break;
        }
    }
    m_plan.clear();
    m_replaying = false;
}

const QBlendTreeNode *QBlendTreeNode::shownNode() const
{
    const QBlendTreeNode *node = this;
    while (node->m_shown)
        node = node->m_shown;
    return node;
}

const QBlendTreeNode *QBlendTreeNode::current(const QBlendTreeNode *node)
{
    // Computing a pending table may make the node show an input in its place.
    for (; node; node = node->m_shown) {
        if (node->m_pending)
            const_cast<QBlendTreeNode *>(node)->settleFrameData();
        if (!node->m_shown)
            return node;
    }
    return nullptr;
}

// Nothing else reads the input's table: a node told of its change is the only one that could
// have seen the table before it changed, so showing the input is the same as copying it.
bool QBlendTreeNode::mayShow(const QBlendTreeNode *input) const
{
    return !m_mirrored && input->m_consumers.size() == 1 && input->m_consumers.constFirst() == this;
}

void QBlendTreeNode::show(const QBlendTreeNode *input)
{
    if (m_shown == input)
        return;
    m_shown = input;
    // A table shared with another node would keep that node from updating its own in place.
    if (!m_frameData.isDetached() && !m_frameData.isEmpty()) {
        m_frameData = QHash<QQmlProperty, QVariant>();
        storageChanged(0);
    }
}

void QBlendTreeNode::ownTable(bool keep)
{
    if (!m_shown)
        return;
    const QBlendTreeNode *const table = keep ? current(this) : nullptr;
    m_shown = nullptr;
    if (!table)
        return;
    m_frameData = table->m_frameData;
    m_frameOrder = table->m_frameOrder;
    storageChanged(table->m_layout);
}

void QBlendTreeNode::frameLayoutChanged()
{
    static std::atomic<quint64> lastLayout { 0 };
    storageChanged(++lastLayout);
}

// The entries found in the table are gone with its storage.
void QBlendTreeNode::storageChanged(quint64 layout)
{
    static std::atomic<quint64> lastStorage { 0 };
    m_layout = layout;
    m_storage = ++lastStorage;
    m_slotsValid = false;
}

// For a node whose layout is known, which keeps the entries valid until its storage changes.
const std::vector<const QVariant *> &QBlendTreeNode::frameSlots() const
{
    if (!m_slotsValid) {
        m_slots = QFrameSlots::slotsOf(m_frameData);
        m_slotsValid = true;
    }
    return m_slots;
}

qsizetype QBlendTreeNode::propertyCount() const
{
    return shownNode()->m_frameData.size();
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

bool QBlendTreeNode::outputEnabled() const
{
    return m_outputEnabled;
}

void QBlendTreeNode::setOutputEnabled(bool enabled)
{
    if (m_outputEnabled == enabled)
        return;
    m_outputEnabled = enabled;
    sharesChanged();
    Q_EMIT outputEnabledChanged();
}

bool QBlendTreeNode::writeOncePerFrame() const
{
    return m_writeOncePerFrame;
}

void QBlendTreeNode::setWriteOncePerFrame(bool once)
{
    if (m_writeOncePerFrame == once)
        return;
    m_writeOncePerFrame = once;
    if (!once)
        flushOutput();
    Q_EMIT writeOncePerFrameChanged();
}

void QBlendTreeNode::flushOutput()
{
    if (!std::exchange(m_outputPending, false))
        return;
    if (!std::exchange(m_mixPending, false)) {
        writeOutput();
        return;
    }
    // The mixing announces the new table, and the announcement writes it.
    const QPointer<QBlendTreeNode> alive(this);
    m_flushing = true;
    mixPostponed();
    if (alive)
        m_flushing = false;
}

void QBlendTreeNode::scheduleOutput()
{
    if (std::exchange(m_outputPending, true))
        return;
    QOutputScheduler::schedule(this);
}

bool QBlendTreeNode::postponesMixing()
{
    if (!m_writeOncePerFrame || !m_outputEnabled || m_flushing || !m_consumers.isEmpty())
        return false;
    m_mixPending = true;
    scheduleOutput();
    return true;
}

void QBlendTreeNode::mixPostponed()
{
}

bool QBlendTreeNode::handleFrameDataChanged()
{
    if (!m_writeOncePerFrame || m_flushing)
        return writeOutput();
    if (m_outputEnabled)
        scheduleOutput();
    return true;
}

// A write that deletes this node tells no consumer.
void QBlendTreeNode::publishFrameData()
{
    m_planOpen = false;
    if (handleFrameDataChanged())
        notifyConsumers();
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

bool QBlendTreeNode::writeOutput()
{
    if (!m_outputEnabled)
        return true;
    // A write may make this node recompute and write again (a handler changes its weight). A
    // write that keeps doing so is a loop through the output, as a binding that changes what it
    // depends on: beyond a few levels the nested write is dropped, with one warning.
    if (m_outputDepth > MaxOutputReentry) {
        if (!m_feedbackWarned) {
            m_feedbackWarned = true;
            qmlNodeWarning(lcOutput, this)
                << "loop detected: writing the output keeps changing this node's "
                   "frame data; the new frame data is not written";
        }
        return true;
    }
    // A write can run bindings that make this node replace its table or delete it, or write
    // again: the local copies keep the walked storage and the list of writes as they are until
    // the pass ends.
    const QBlendTreeNode *const table = current(this);
    const QHash<QQmlProperty, QVariant> frameData = table->m_frameData;
    const QList<QQtAccess::Write> writes = plannedWrites(table);
    if (Q_UNLIKELY(lcOutput().isDebugEnabled()))
        logWrites(writes);
    const QPointer<QBlendTreeNode> alive(this);
    ++m_outputDepth;
    for (const QQtAccess::Write &write : writes)
        QQtAccess::write(write.target, *write.value);
    if (!alive)
        return false;
    --m_outputDepth;
    return true;
}

void QBlendTreeNode::logWrites(const QList<QQtAccess::Write> &writes) const
{
    const QString node = QNodeDescription::label(this);
    for (const QQtAccess::Write &write : writes) {
        const QQmlProperty &property = *write.target.property;
        qCDebug(lcOutput).nospace().noquote()
            << node << " writes " << QNodeDescription::label(property.object()) << "."
            << property.name() << " = " << *write.value;
    }
}

// The per-frame path keeps the list of writes from the last pass: the table's storage and its
// write order are those it was made for.
QList<QQtAccess::Write> QBlendTreeNode::plannedWrites(const QBlendTreeNode *table)
{
    if (table->m_layout && m_writesNode == table && m_writesStorage == table->m_storage
        && table->m_frameOrder.isSharedWith(m_planOrder))
        return m_writes;
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    QVarLengthArray<FrameIterator, 64> planned(frameData.size());
    if (!planWrites(table, planned.data())) {
        makeWritePlan(table);
        planWrites(table, planned.data());
    }
    QList<QQtAccess::Write> writes;
    writes.reserve(planned.size());
    for (const FrameIterator &it : std::as_const(planned))
        writes.append({ QQtAccess::Target(it.key()), &it.value() });
    m_writes = writes;
    m_writesNode = table->m_layout ? table : nullptr;
    m_writesStorage = table->m_storage;
    return writes;
}

// The per-frame path: the table is laid out as when the plan was made, so each entry goes to
// its place among the writes without a lookup.
bool QBlendTreeNode::planWrites(const QBlendTreeNode *table, FrameIterator *writes) const
{
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    if (!table->m_frameOrder.isSharedWith(m_planOrder) || m_planLayout.size() != frameData.size())
        return false;
    qsizetype index = 0;
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it, ++index) {
        if (!QQtAccess::sharedKey(it.key(), m_planLayout.at(index)))
            return false;
        writes[m_planRank.at(index)] = it;
    }
    return true;
}

// The keys in m_frameOrder come first, in that order; keys that it misses (a holder of
// frameData() edited the table, or a producer keeps no order) follow in the table's order.
void QBlendTreeNode::makeWritePlan(const QBlendTreeNode *table)
{
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    QHash<QQmlProperty, qsizetype> ranks;
    ranks.reserve(frameData.size());
    for (const QQmlProperty &key : std::as_const(table->m_frameOrder)) {
        if (frameData.contains(key) && !ranks.contains(key))
            ranks.insert(key, ranks.size());
    }
    // Keys whose objects died compare equal: of those, one takes the ordered place.
    QList<bool> taken(ranks.size(), false);
    qsizetype unordered = ranks.size();
    m_planOrder = table->m_frameOrder;
    m_planLayout.clear();
    m_planRank.clear();
    m_planLayout.reserve(frameData.size());
    m_planRank.reserve(frameData.size());
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it) {
        const auto rank = ranks.constFind(it.key());
        const bool ordered = rank != ranks.cend() && !taken.at(rank.value());
        if (ordered)
            taken[rank.value()] = true;
        m_planLayout.append(it.key());
        m_planRank.append(ordered ? rank.value() : unordered++);
    }
}

void QBlendTreeNode::notifyConsumers()
{
    m_computed = true;
    if (m_consumers.isEmpty())
        return;
    // The thread's state is looked up once: in a shared library each use of a thread_local is
    // a call. A single consumer is told at once, above the level that walks the queue.
    int &depth = t_depth;
    if (m_consumers.size() == 1 && depth < RecursionLimit - 1) {
        ++depth;
        m_consumers.constFirst()->inputFrameDataChanged(this);
        --depth;
        return;
    }
    // A consumer may change the tree or delete nodes while it recomputes: the list is copied,
    // and each consumer is checked before it is told.
    QList<Notification> &notifications = t_notifications;
    notifications.append({ this, m_consumers, 0 });
    if (depth >= RecursionLimit)
        return;
    const qsizetype bottom = notifications.size() - 1;
    ++depth;
    while (notifications.size() > bottom) {
        Notification &top = notifications.last();
        if (!top.input || top.next == top.consumers.size()) {
            notifications.removeLast();
            continue;
        }
        QBlendTreeNode *const input = top.input;
        QBlendTreeNode *const consumer = top.consumers.at(top.next++);
        if (input->m_consumers.contains(consumer))
            consumer->inputFrameDataChanged(input);
    }
    --depth;
}

namespace {

// Whether adding the edge input -> node closes a cycle, that is whether node lies below input.
// The walk goes down from input and up from node in turns, and stops as soon as either side
// has nothing left to visit, so adding a node at either end of a long chain costs little.
// below(node, visit) and above(node, visit) call visit for each node next to node.
template<typename Below, typename Above>
bool closesCycle(const QBlendTreeNode *input, const QBlendTreeNode *node, Below below, Above above)
{
    QList<const QBlendTreeNode *> down { input };
    QList<const QBlendTreeNode *> up { node };
    QSet<const QBlendTreeNode *> seenDown { input };
    QSet<const QBlendTreeNode *> seenUp { node };
    if (input == node)
        return true;
    bool closed = false;
    const auto step
        = [&closed](const QBlendTreeNode *next, QList<const QBlendTreeNode *> &queue,
                    QSet<const QBlendTreeNode *> &seen, const QSet<const QBlendTreeNode *> &other) {
              closed = closed || other.contains(next);
              if (!closed && !seen.contains(next)) {
                  seen.insert(next);
                  queue.append(next);
              }
          };
    while (!closed && !down.isEmpty() && !up.isEmpty()) {
        below(down.takeLast(),
              [&](const QBlendTreeNode *next) { step(next, down, seenDown, seenUp); });
        if (closed)
            break;
        above(up.takeLast(), [&](const QBlendTreeNode *next) { step(next, up, seenUp, seenDown); });
    }
    return closed;
}

} // namespace

bool QBlendTreeNode::refusesInput(const QBlendTreeNode *input, const QString &name) const
{
    if (!input)
        return false;
    if (input->thread() != thread()) {
        qmlNodeWarning(lcTree, this).nospace().noquote()
            << "refusing " << name << ": it lives in another thread than this node";
        return true;
    }
    const auto below = [](const QBlendTreeNode *node, const auto &visit) {
        for (auto it = node->m_inputs.keyBegin(), end = node->m_inputs.keyEnd(); it != end; ++it)
            visit(*it);
    };
    const auto above = [](const QBlendTreeNode *node, const auto &visit) {
        for (const QBlendTreeNode *consumer : node->m_consumers)
            visit(consumer);
    };
    if (!closesCycle(input, this, below, above))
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
    for (QBlendTreeNode *consumer : std::as_const(input->m_consumers)) {
        consumer->settleFrameData();
        if (consumer->m_shown == input)
            consumer->ownTable(true);
    }
    ++m_inputs[input];
    input->m_consumers.append(this);
    sharesChanged();
    qCDebug(lcTree).noquote() << QNodeDescription::label(this) << "takes input"
                              << QNodeDescription::label(input);
}

void QBlendTreeNode::removeInput(QBlendTreeNode *input)
{
    const auto record = input ? m_inputs.find(input) : m_inputs.end();
    if (record == m_inputs.end())
        return;
    settleFrameData();
    // Told first, while the input is still below this node.
    sharesChanged();
    if (--record.value() == 0) {
        if (m_shown == input)
            ownTable(true);
        m_inputs.erase(record);
    }
    input->m_consumers.removeOne(this);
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

QDrivenSource *QBlendTreeNode::drivenSource()
{
    return nullptr;
}

void QBlendTreeNode::inputDestroyed(QBlendTreeNode *input)
{
    for (int records = m_inputs.value(input); records > 0; --records)
        removeInput(input);
}

void QBlendTreeNode::takeFrameData(const QBlendTreeNode *input)
{
    if (input == this)
        return;
    // Showing the input costs nothing and replaces whatever was planned.
    if (input && mayShow(input)) {
        m_planOpen = true;
        if (!m_plan.isEmpty()) {
            m_plan.clear();
            m_pending = false;
        }
        show(input);
        return;
    }
    if (planned({ PlanStep::Take, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(false);
    input = current(input);
    m_frameData = input ? input->m_frameData : QHash<QQmlProperty, QVariant>();
    m_frameOrder = input ? input->m_frameOrder : QList<QQmlProperty>();
    storageChanged(input ? input->m_layout : 0);
}

void QBlendTreeNode::copyFrameData(const QBlendTreeNode *input)
{
    if (input == this || planned({ PlanStep::Copy, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(false);
    input = current(input);
    // The per-frame path: this table already holds the input's keys in the input's layout.
    if (input && input->m_layout && m_layout == input->m_layout && m_frameData.isDetached()) {
        QFrameMixing::copySlots(frameSlots(), input->frameSlots());
        m_frameOrder = input->m_frameOrder;
        return;
    }
    const bool kept = QFrameMixing::copy(
        m_frameData, input ? input->m_frameData : QHash<QQmlProperty, QVariant>());
    m_frameOrder = input ? input->m_frameOrder : QList<QQmlProperty>();
    const quint64 layout = input ? input->m_layout : 0;
    if (kept && layout && m_layout)
        m_layout = layout;
    else
        storageChanged(layout);
}

// An input's table and write order for one mixing pass. Another node's table is copied (one
// reference count): what the inputs do during the pass cannot affect it. This node's own table
// is mixed where it stands; its order is copied before the table changes.
class QBlendTreeNode::PassInput
{
    using FrameData = QHash<QQmlProperty, QVariant>;

public:
    PassInput(const QBlendTreeNode *input, QBlendTreeNode *node)
        : m_copy(input && input != node ? input->m_frameData : FrameData()),
          m_table(input == node ? node->m_frameData : m_copy),
          m_order(input ? input->m_frameOrder : QList<QQmlProperty>())
    {
    }

    operator const FrameData &() const { return m_table; }
    const QList<QQmlProperty> &order() const { return m_order; }

private:
    const FrameData m_copy;
    const FrameData &m_table;
    const QList<QQmlProperty> m_order;
};

// On the per-frame path the second input adds no key, and the first's order is shared rather
// than copied.
void QBlendTreeNode::takeOrder(bool secondAdded, const PassInput &first, const PassInput &second)
{
    m_frameOrder
        = secondAdded ? QFrameMixing::blendOrder(first.order(), second.order()) : first.order();
}

void QBlendTreeNode::takeFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                                   const QPropertyMask *mask)
{
    // Masks are read where they stand, and may change without telling: never planned.
    planned({ PlanStep::Take, first, second, nullptr, 0 }, false);
    ownTable(first == this || second == this);
    first = current(first);
    second = current(second);
    const PassInput a(first, this);
    const PassInput b(second, this);
    takeOrder(QFrameMixing::take(m_frameData, a, b, mask), a, b);
    storageChanged(0);
}

// The per-frame path: the inputs' layouts are known and alike, and this node's table has the
// first's layout and is its own, so the values are mixed where they stand, slot by slot.
bool QBlendTreeNode::mixesInPlace(const QBlendTreeNode *first, const QBlendTreeNode *second)
{
    if (!first || !second || second == this || !first->m_layout || !second->m_layout
        || m_layout != first->m_layout || !m_frameData.isDetached())
        return false;
    if (m_comparedFirst != first->m_layout || m_comparedSecond != second->m_layout) {
        m_comparedFirst = first->m_layout;
        m_comparedSecond = second->m_layout;
        m_aligned = QFrameMixing::sameLayout(first->m_frameData, second->m_frameData);
    }
    return m_aligned;
}

// Without new keys the table holds the first input's keys in its order.
void QBlendTreeNode::blendFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                                    qreal weight, const QPropertyMask *mask)
{
    if (planned({ PlanStep::Blend, first, second, nullptr, weight }, !mask))
        return;
    ownTable(first == this || second == this);
    first = current(first);
    second = current(second);
    if (!mask && mixesInPlace(first, second)) {
        QFrameMixing::blendSlots(frameSlots(), first->frameSlots(), second->frameSlots(), weight);
        m_frameOrder = first->m_frameOrder;
        return;
    }
    const PassInput a(first, this);
    const PassInput b(second, this);
    const bool added = QFrameMixing::blend(m_frameData, a, b, weight, mask);
    takeOrder(added, a, b);
    storageChanged(added || !first ? 0 : first->m_layout);
}

void QBlendTreeNode::addFrameData(const QBlendTreeNode *base, const QBlendTreeNode *additive,
                                  const QBlendTreeNode *reference, qreal weight,
                                  const QPropertyMask *mask)
{
    if (planned({ PlanStep::Add, base, additive, reference, weight }, !mask))
        return;
    ownTable(base == this || additive == this || reference == this);
    base = current(base);
    additive = current(additive);
    reference = current(reference);
    if (!mask && !reference && mixesInPlace(base, additive)) {
        QFrameMixing::addSlots(frameSlots(), base->frameSlots(), additive->frameSlots(), weight);
        m_frameOrder = base->m_frameOrder;
        return;
    }
    const PassInput a(base, this);
    QFrameMixing::add(m_frameData, a, PassInput(additive, this), PassInput(reference, this), weight,
                      mask);
    m_frameOrder = a.order();
    storageChanged(base ? base->m_layout : 0);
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
