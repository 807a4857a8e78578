// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qframetable_p.h"
#include "engine/qframemixing_p.h"
#include "engine/qframeslots_p.h"
#include "engine/qnodeaccess_p.h"

#include <atomic>

/*!
    \class QFrameTable
    \internal
    \brief A node's table of frame data as the engine keeps it: how it is read (computed first
    when it waits for a reader, or shown from an input in place of a copy), where its entries
    stand, and the mixing calls through which every kind of node makes it from its inputs'.

    The table's keys and values are the node's own fields, which producers written against them
    still set. What makes reading them cheap is kept here: the layout and storage marks that let
    a pass find the entries where they stood, the input shown in place of a copy, the pending
    mark and the plan of mixing calls that waits for a reader. Every kind of node mixes through
    this part, so the rules by which a table may wait or be shown hold for all of them.
*/

namespace {

using FrameData = QHash<QQmlProperty, QVariant>;

FrameData &dataOf(QBlendTreeNode *node)
{
    return QNodeAccess::frameData(node);
}

const FrameData &dataOf(const QBlendTreeNode *node)
{
    return QNodeAccess::frameData(node);
}

QList<QQmlProperty> &orderOf(QBlendTreeNode *node)
{
    return QNodeAccess::frameOrder(node);
}

const QList<QQmlProperty> &orderOf(const QBlendTreeNode *node)
{
    return QNodeAccess::frameOrder(node);
}

} // namespace

void QFrameTable::handOut(QBlendTreeNode *node)
{
    m_mirrored = true;
    settle(node);
    ownTable(node, true);
    QNodeAccess::setFrameDataHandedOut(node);
    storageChanged(0);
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
        QNodeAccess::computePendingFrameData(node);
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
            QNodeAccess::computePendingFrameData(settled);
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
        if (QNodeAccess::table(node).m_pending) {
            auto *const pending = const_cast<QBlendTreeNode *>(node);
            QNodeAccess::table(pending).settle(pending);
        }
        if (!QNodeAccess::table(node).m_shown)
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

void QFrameTable::show(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    if (m_shown == input)
        return;
    m_shown = input;
    // A table shared with another node would keep that node from updating its own in place.
    FrameData &frameData = dataOf(node);
    if (!frameData.isDetached() && !frameData.isEmpty()) {
        frameData = FrameData();
        storageChanged(0);
    }
}

void QFrameTable::ownTable(QBlendTreeNode *node, bool keep)
{
    if (!m_shown)
        return;
    const QBlendTreeNode *const table = keep ? current(node) : nullptr;
    m_shown = nullptr;
    if (!table)
        return;
    dataOf(node) = dataOf(table);
    orderOf(node) = orderOf(table);
    storageChanged(QNodeAccess::table(table).m_layout);
}

void QFrameTable::settleBefore(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    settle(node);
    if (m_shown == input)
        ownTable(node, true);
}

void QFrameTable::layoutChanged()
{
    static std::atomic<quint64> lastLayout { 0 };
    storageChanged(++lastLayout);
}

// The entries found in the table are gone with its storage.
void QFrameTable::storageChanged(quint64 layout)
{
    static std::atomic<quint64> lastStorage { 0 };
    m_layout = layout;
    m_storage = ++lastStorage;
    m_slotsValid = false;
}

// For a node whose layout is known, which keeps the entries valid until its storage changes.
const std::vector<const QVariant *> &QFrameTable::frameSlots(const QBlendTreeNode *node) const
{
    if (!m_slotsValid) {
        m_slots = QFrameSlots::slotsOf(dataOf(node));
        m_slotsValid = true;
    }
    return m_slots;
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
        show(node, input);
        return;
    }
    if (planned(node, { PlanStep::Take, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(node, false);
    input = current(input);
    dataOf(node) = input ? dataOf(input) : FrameData();
    orderOf(node) = input ? orderOf(input) : QList<QQmlProperty>();
    storageChanged(input ? QNodeAccess::table(input).m_layout : 0);
}

void QFrameTable::copy(QBlendTreeNode *node, const QBlendTreeNode *input)
{
    if (input == node || planned(node, { PlanStep::Copy, input, nullptr, nullptr, 0 }, true))
        return;
    ownTable(node, false);
    input = current(input);
    FrameData &frameData = dataOf(node);
    const QFrameTable *const from = input ? &QNodeAccess::table(input) : nullptr;
    // The per-frame path: this table already holds the input's keys in the input's layout.
    if (from && from->m_layout && m_layout == from->m_layout && frameData.isDetached()) {
        QFrameMixing::copySlots(frameSlots(node), from->frameSlots(input));
        orderOf(node) = orderOf(input);
        return;
    }
    const bool kept = QFrameMixing::copy(frameData, input ? dataOf(input) : FrameData());
    orderOf(node) = input ? orderOf(input) : QList<QQmlProperty>();
    const quint64 layout = from ? from->m_layout : 0;
    if (kept && layout && m_layout)
        m_layout = layout;
    else
        storageChanged(layout);
}

// An input's table and write order for one mixing pass. Another node's table is copied (one
// reference count): what the inputs do during the pass cannot affect it. This node's own table
// is mixed where it stands; its order is copied before the table changes.
class QFrameTable::PassInput
{
public:
    PassInput(const QBlendTreeNode *input, QBlendTreeNode *node)
        : m_copy(input && input != node ? dataOf(input) : FrameData()),
          m_table(input == node ? dataOf(node) : m_copy),
          m_order(input ? orderOf(input) : QList<QQmlProperty>())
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
void QFrameTable::takeOrder(QBlendTreeNode *node, bool secondAdded, const PassInput &first,
                            const PassInput &second)
{
    orderOf(node)
        = secondAdded ? QFrameMixing::blendOrder(first.order(), second.order()) : first.order();
}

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
    takeOrder(node, QFrameMixing::take(dataOf(node), a, b, mask), a, b);
    storageChanged(0);
}

// The per-frame path: the inputs' layouts are known and alike, and this node's table has the
// first's layout and is its own, so the values are mixed where they stand, slot by slot.
bool QFrameTable::mixesInPlace(const QBlendTreeNode *node, const QBlendTreeNode *first,
                               const QBlendTreeNode *second)
{
    if (!first || !second || second == node)
        return false;
    const quint64 firstLayout = QNodeAccess::table(first).m_layout;
    const quint64 secondLayout = QNodeAccess::table(second).m_layout;
    if (!firstLayout || !secondLayout || m_layout != firstLayout || !dataOf(node).isDetached())
        return false;
    if (m_comparedFirst != firstLayout || m_comparedSecond != secondLayout) {
        m_comparedFirst = firstLayout;
        m_comparedSecond = secondLayout;
        m_aligned = QFrameMixing::sameLayout(dataOf(first), dataOf(second));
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
        QFrameMixing::blendSlots(frameSlots(node), QNodeAccess::table(first).frameSlots(first),
                                 QNodeAccess::table(second).frameSlots(second), weight);
        orderOf(node) = orderOf(first);
        return;
    }
    const PassInput a(first, node);
    const PassInput b(second, node);
    const bool added = QFrameMixing::blend(dataOf(node), a, b, weight, mask);
    takeOrder(node, added, a, b);
    storageChanged(added || !first ? 0 : QNodeAccess::table(first).m_layout);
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
        QFrameMixing::addSlots(frameSlots(node), QNodeAccess::table(base).frameSlots(base),
                               QNodeAccess::table(additive).frameSlots(additive), weight);
        orderOf(node) = orderOf(base);
        return;
    }
    const PassInput a(base, node);
    QFrameMixing::add(dataOf(node), a, PassInput(additive, node), PassInput(reference, node),
                      weight, mask);
    orderOf(node) = a.order();
    storageChanged(base ? QNodeAccess::table(base).m_layout : 0);
}
