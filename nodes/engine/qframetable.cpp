// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qframetable_p.h"
#include "engine/qframemixing_p.h"
#include "engine/qframemirror_p.h"
#include "engine/qframeslots_p.h"
#include "engine/qnodeaccess_p.h"

#include <atomic>

/*!
    \class QFrameTable
    \internal
    \brief A node's table of frame data as the engine keeps it: its slots in write order, how it
    is read (computed first when it waits for a reader, or shown from an input in place of a
    copy), and the mixing calls through which every kind of node makes it from its inputs'.

    Every kind of node mixes through this part, so the rules by which a table may wait or be
    shown hold for all of them. The layout mark lets a pass know two tables aligned without
    comparing their keys, and the values stamp tells a mirror (QFrameMirror) whether it shows
    the table. Every read of a table goes through current(), which first takes back what C++
    code wrote into the node's mirror, then computes what waits.
*/

namespace {

using FrameData = QHash<QQmlProperty, QVariant>;

// Layouts and values stamps: unique over every node, in whatever thread.
quint64 nextMark()
{
    static std::atomic<quint64> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

void QFrameTable::handOut(QBlendTreeNode *node)
{
    m_mirrored = true;
    settle(node);
    ownTable(node, true);
    adoptMirror(node);
    followMirror(node);
    QNodeAccess::setFrameDataHandedOut(node);
}

const FrameData &QFrameTable::mirror(const QBlendTreeNode *node)
{
    auto *const owner = const_cast<QBlendTreeNode *>(node);
    QFrameTable &table = QNodeAccess::table(owner);
    if (!table.m_mirror.shows(table.m_values))
        table.m_mirror.fill(owner, table.m_slots, table.m_values);
    return QNodeAccess::frameData(owner);
}

qsizetype QFrameTable::count(const QBlendTreeNode *node) const
{
    return m_mirror.edited(node) ? QNodeAccess::frameData(node).size() : m_slots.size();
}

void QFrameTable::adoptMirror(QBlendTreeNode *node)
{
    if (!m_mirror.edited(node))
        return;
    // A holder who changed the table may change it again: a producer builds its next one afresh.
    QNodeAccess::setFrameDataHandedOut(node);
    setTable(node, FrameData(QNodeAccess::frameData(node)),
             QList<QQmlProperty>(QNodeAccess::frameOrder(node)));
}

// The hash is the mirror of the table made from it.
void QFrameTable::setTable(QBlendTreeNode *node, FrameData &&table, QList<QQmlProperty> &&order)
{
    replaceSlots(node, QFrameMirror::slotsOf(table, order));
    QNodeAccess::frameData(node) = std::move(table);
    QNodeAccess::frameOrder(node) = std::move(order);
    m_mirror.keep(node, m_values);
}

void QFrameTable::setTable(QBlendTreeNode *node, QFrameSlots &&entries)
{
    replaceSlots(node, std::move(entries));
    followMirror(node);
}

void QFrameTable::replaceSlots(QBlendTreeNode *node, QFrameSlots &&entries)
{
    ownTable(node, false);
    m_pending = false;
    m_slots = std::move(entries);
    m_layout = nextMark();
    m_values = nextMark();
}

void QFrameTable::changed(QBlendTreeNode *node)
{
    m_values = nextMark();
    followMirror(node);
}

void QFrameTable::followMirror(QBlendTreeNode *node)
{
    if (m_mirrored && !m_mirror.shows(m_values))
        m_mirror.fill(node, m_slots, m_values);
}

// A table taken whole takes the mirror with it where the other node has one up to date.
void QFrameTable::takeSlots(QBlendTreeNode *node, const QBlendTreeNode *from)
{
    const QFrameTable &table = QNodeAccess::table(from);
    m_slots = table.m_slots;
    m_layout = table.m_layout;
    m_values = table.m_values;
    if (table.m_mirror.shows(m_values))
        m_mirror.share(node, from, m_values);
    else
        followMirror(node);
}

// The pending tables below come first, deepest first, from an explicit stack: a read of a tree
// of any depth keeps bounded stack, as its notifications do, and each plan finds its inputs
// computed when it is replayed.
void QFrameTable::settle(QBlendTreeNode *node)
{
    if (!m_pending)
        return;
    if (m_plan.isEmpty()) {
        m_pending = false;
        computePending(node);
        return;
    }
    if (settlesAbovePlans(node))
        return;
    // Each node is entered once, to stack its pending inputs, and settled when it is on top again.
    QVarLengthArray<std::pair<QBlendTreeNode *, bool>, 16> stack { { node, false } };
    while (!stack.isEmpty()) {
        auto &[top, entered] = stack.last();
        if (!entered && QNodeAccess::table(top).m_pending) {
            entered = true;
            QBlendTreeNode *const consumer = top;
            for (const PlanStep &step : std::as_const(QNodeAccess::table(consumer).m_plan)) {
                for (const QBlendTreeNode *input : { step.first, step.second, step.third }) {
                    if (QBlendTreeNode *waiting = pendingBelow(input); waiting && waiting != consumer)
                        stack.append({ waiting, false });
                }
            }
            continue;
        }
        QBlendTreeNode *const settled = top;
        stack.removeLast();
        QFrameTable &table = QNodeAccess::table(settled);
        if (!std::exchange(table.m_pending, false))
            continue;
        if (table.m_plan.isEmpty())
            table.computePending(settled);
        else
            table.replayPlan(settled);
    }
}

// The common case, without a stack: a plan over inputs whose pending tables are no plans.
bool QFrameTable::settlesAbovePlans(QBlendTreeNode *node)
{
    for (const PlanStep &step : std::as_const(m_plan)) {
        for (const QBlendTreeNode *input : { step.first, step.second, step.third }) {
            const QBlendTreeNode *waiting = pendingBelow(input);
            if (waiting && waiting != node && !QNodeAccess::table(waiting).m_plan.isEmpty())
                return false;
        }
    }
    m_pending = false;
    replayPlan(node);
    return true;
}

// The first node with a pending table on the way from input to the node whose table it shows.
QBlendTreeNode *QFrameTable::pendingBelow(const QBlendTreeNode *input)
{
    for (; input; input = QNodeAccess::table(input).m_shown) {
        if (QNodeAccess::table(input).m_pending)
            return const_cast<QBlendTreeNode *>(input);
    }
    return nullptr;
}

// A node read as soon as it announces its table has nothing to gain from a plan.
bool QFrameTable::planned(QBlendTreeNode *node, const PlanStep &step, bool deferrable)
{
    if (m_replaying)
        return false;
    const bool opened = !std::exchange(m_planOpen, true);
    if (opened && !m_plan.isEmpty() && step.first != node && step.second != node
        && step.third != node) {
        m_plan.clear();
        m_pending = false;
    }
    const bool waits = deferrable && m_mixesOnRead && readLater(node) && mayDefer()
        && m_plan.size() < MaxPlanSteps && readsOnlyExclusively(node, step.first)
        && readsOnlyExclusively(node, step.second) && readsOnlyExclusively(node, step.third);
    if (!waits) {
        if (m_pending)
            settle(node);
        return false;
    }
    m_plan.append(step);
    m_pending = true;
    return true;
}

// A node read only by an output that shows it and writes at once is read as soon as it is told.
bool QFrameTable::readLater(const QBlendTreeNode *node) const
{
    const QList<QBlendTreeNode *> &consumers = QNodeAccess::edges(node).consumers();
    if (consumers.isEmpty())
        return node->writeOncePerFrame() && node->outputEnabled();
    const QBlendTreeNode *reader = consumers.constFirst();
    return consumers.size() > 1 || QNodeAccess::table(reader).m_shown != node
        || !reader->outputEnabled() || reader->writeOncePerFrame()
        || !QNodeAccess::edges(reader).consumers().isEmpty();
}

bool QFrameTable::readsOnlyExclusively(const QBlendTreeNode *node, const QBlendTreeNode *input)
{
    return !input || input == node || QNodeAccess::edges(input).feedsOnly(node);
}

void QFrameTable::replayPlan(QBlendTreeNode *node)
{
    // The mixing calls neither announce nor plan anything on this node meanwhile.
    m_pending = false;
    m_replaying = true;
    for (const PlanStep &step : std::as_const(m_plan)) {
        switch (step.kind) {
        case PlanStep::Take:
            take(node, step.first);
            break;
        case PlanStep::Copy:
            copy(node, step.first);
            break;
        case PlanStep::Blend:
            blend(node, step.first, step.second, step.weight, nullptr);
            break;
        case PlanStep::Add:
            add(node, step.first, step.second, step.third, step.weight, nullptr);
            break;
        }
    }
    m_plan.clear();
    m_replaying = false;
}

// A producer's pending table is computed where it stands.
void QFrameTable::computePending(QBlendTreeNode *node)
{
    QNodeAccess::computePendingFrameData(node);
    changed(node);
}

const QBlendTreeNode *QFrameTable::shownNode(const QBlendTreeNode *node)
{
    while (const QBlendTreeNode *shown = QNodeAccess::table(node).m_shown)
        node = shown;
    return node;
}

const QBlendTreeNode *QFrameTable::current(const QBlendTreeNode *node)
{
    // Computing a pending table may make the node show an input in its place.
    for (; node; node = QNodeAccess::table(node).m_shown) {
        auto *const reading = const_cast<QBlendTreeNode *>(node);
        QFrameTable &table = QNodeAccess::table(reading);
        table.adoptMirror(reading);
        if (table.m_pending)
            table.settle(reading);
        if (!table.m_shown)
            return node;
    }
    return nullptr;
}

// Nothing else reads the input's table: a node told of its change is the only one that could
// have seen the table before it changed, so showing the input is the same as copying it.
bool QFrameTable::mayShow(const QBlendTreeNode *node, const QBlendTreeNode *input) const
{
    return input && input != node && mayDefer() && readsOnlyExclusively(node, input);
}

void QFrameTable::show(const QBlendTreeNode *input)
{
    if (m_shown == input)
        return;
    m_shown = input;
    // A table shared with another node would keep that node from updating its own in place.
    if (!m_slots.isDetached() && !m_slots.isEmpty()) {
        m_slots = QFrameSlots();
        m_layout = 0;
    }
}

void QFrameTable::ownTable(QBlendTreeNode *node, bool keep)
{
    if (!m_shown)
        return;
    const QBlendTreeNode *const table = keep ? current(node) : nullptr;
    m_shown = nullptr;
    if (table)
        takeSlots(node, table);
}

void QFrameTable::settleBefore(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    settle(node);
    if (m_shown == input)
        ownTable(node, true);
}

void QFrameTable::layoutChanged()
{
    m_layout = nextMark();
}

void QFrameTable::take(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    if (input == node)
        return;
    // Showing the input costs nothing and replaces whatever was planned.
    if (input && mayShow(node, input)) {
        m_planOpen = true;
        if (!m_plan.isEmpty()) {
            m_plan.clear();
            m_pending = false;
        }
        show(input);
        return;
    }
    if (planned(node, { PlanStep::Take, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(node, false);
    input = current(input);
    if (!input) {
        m_slots = QFrameSlots();
        m_layout = 0;
        changed(node);
        return;
    }
    takeSlots(node, input);
}

void QFrameTable::copy(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    if (input == node || planned(node, { PlanStep::Copy, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(node, false);
    input = current(input);
    const QFrameTable *const from = input ? &QNodeAccess::table(input) : nullptr;
    // The per-frame path: this table already holds the input's keys in the input's layout.
    if (from && from->m_layout && m_layout == from->m_layout && m_slots.isDetached()) {
        QFrameMixing::copySlots(m_slots, from->m_slots);
    } else {
        QFrameMixing::copy(m_slots, from ? from->m_slots : QFrameSlots());
        m_layout = from ? from->m_layout : 0;
    }
    changed(node);
}

// An input's table for one mixing pass. Another node's table is copied (one reference count):
// what the inputs do during the pass cannot affect it. This node's own table is mixed where it
// stands.
class QFrameTable::PassInput
{
public:
    PassInput(const QBlendTreeNode *input, QBlendTreeNode *node)
        : m_copy(input && input != node ? QNodeAccess::table(input).m_slots : QFrameSlots()),
          m_table(input == node ? QNodeAccess::table(node).m_slots : m_copy)
    {
    }

    operator const QFrameSlots &() const { return m_table; }

private:
    const QFrameSlots m_copy;
    const QFrameSlots &m_table;
};

void QFrameTable::take(QBlendTreeNode *node, const QBlendTreeNode *first,
                       const QBlendTreeNode *second, const QPropertyMask *mask)
{
    // Masks are read where they stand, and may change without telling: never planned.
    planned(node, { PlanStep::Take, first, second, nullptr, 0 }, false);
    ownTable(node, first == node || second == node);
    first = current(first);
    second = current(second);
    const PassInput a(first, node);
    const PassInput b(second, node);
    QFrameMixing::take(m_slots, a, b, mask);
    m_layout = 0;
    changed(node);
}

// The per-frame path: the inputs' layouts are known and alike, and this node's table has the
// first's layout and is its own, so the values are mixed where they stand, slot by slot.
bool QFrameTable::mixesInPlace(const QBlendTreeNode *node, const QBlendTreeNode *first,
                               const QBlendTreeNode *second)
{
    if (!first || !second || second == node)
        return false;
    const QFrameTable &a = QNodeAccess::table(first);
    const QFrameTable &b = QNodeAccess::table(second);
    if (!a.m_layout || !b.m_layout || m_layout != a.m_layout || !m_slots.isDetached())
        return false;
    if (m_comparedFirst != a.m_layout || m_comparedSecond != b.m_layout) {
        m_comparedFirst = a.m_layout;
        m_comparedSecond = b.m_layout;
        m_aligned = QFrameMixing::sameLayout(a.m_slots, b.m_slots);
    }
    return m_aligned;
}

// Without new keys the table holds the first input's keys in its order.
void QFrameTable::blend(QBlendTreeNode *node, const QBlendTreeNode *first,
                        const QBlendTreeNode *second, qreal weight, const QPropertyMask *mask)
{
    if (planned(node, { PlanStep::Blend, first, second, nullptr, weight }, !mask))
        return;
    ownTable(node, first == node || second == node);
    first = current(first);
    second = current(second);
    if (!mask && mixesInPlace(node, first, second)) {
        QFrameMixing::blendSlots(m_slots, QNodeAccess::table(first).m_slots,
                                 QNodeAccess::table(second).m_slots, weight);
    } else {
        const PassInput a(first, node);
        const PassInput b(second, node);
        const bool added = QFrameMixing::blend(m_slots, a, b, weight, mask);
        m_layout = added || !first ? 0 : QNodeAccess::table(first).m_layout;
    }
    changed(node);
}

void QFrameTable::add(QBlendTreeNode *node, const QBlendTreeNode *base,
                      const QBlendTreeNode *additive, const QBlendTreeNode *reference,
                      qreal weight, const QPropertyMask *mask)
{
    if (planned(node, { PlanStep::Add, base, additive, reference, weight }, !mask))
        return;
    ownTable(node, base == node || additive == node || reference == node);
    base = current(base);
    additive = current(additive);
    reference = current(reference);
    if (!mask && !reference && mixesInPlace(node, base, additive)) {
        QFrameMixing::addSlots(m_slots, QNodeAccess::table(base).m_slots,
                               QNodeAccess::table(additive).m_slots, weight);
    } else {
        const PassInput a(base, node);
        QFrameMixing::add(m_slots, a, PassInput(additive, node), PassInput(reference, node),
                          weight, mask);
        m_layout = base ? QNodeAccess::table(base).m_layout : 0;
    }
    changed(node);
}
