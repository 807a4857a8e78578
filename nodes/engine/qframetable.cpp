// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// A node's table of frame data: how it is read (computed first when it waits for a reader, or
// shown from an input in place of a copy), and the mixing calls through which every kind of
// node makes its table from its inputs' tables.

#include "qblendtreenode.h"
#include "engine/qqtaccess_p.h"
#include "engine/qframemixing_p.h"
#include "engine/qframeslots_p.h"

#include <QtCore/qvarlengtharray.h>

#include <atomic>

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

// The pending tables below come first, deepest first, from an explicit stack: a read of a tree
// of any depth keeps bounded stack, as its notifications do, and each plan finds its inputs
// computed when it is replayed.
void QBlendTreeNode::settleFrameData()
{
    if (!m_pending)
        return;
    if (m_plan.isEmpty()) {
        m_pending = false;
        computePendingFrameData();
        return;
    }
    if (settlesAbovePlans())
        return;
    // Each node is entered once, to stack its pending inputs, and settled when it is on top again.
    QVarLengthArray<std::pair<QBlendTreeNode *, bool>, 16> stack { { this, false } };
    while (!stack.isEmpty()) {
        auto &[node, entered] = stack.last();
        if (!entered && node->m_pending) {
            entered = true;
            QBlendTreeNode *const consumer = node;
            for (const PlanStep &step : std::as_const(consumer->m_plan)) {
                for (const QBlendTreeNode *input : { step.first, step.second, step.third }) {
                    if (QBlendTreeNode *waiting = pendingBelow(input); waiting && waiting != consumer)
                        stack.append({ waiting, false });
                }
            }
            continue;
        }
        QBlendTreeNode *const settled = node;
        stack.removeLast();
        if (!std::exchange(settled->m_pending, false))
            continue;
        if (settled->m_plan.isEmpty())
            settled->computePendingFrameData();
        else
            settled->replayPlan();
    }
}

// The common case, without a stack: a plan over inputs whose pending tables are no plans.
bool QBlendTreeNode::settlesAbovePlans()
{
    for (const PlanStep &step : std::as_const(m_plan)) {
        for (const QBlendTreeNode *input : { step.first, step.second, step.third }) {
            const QBlendTreeNode *waiting = pendingBelow(input);
            if (waiting && waiting != this && !waiting->m_plan.isEmpty())
                return false;
        }
    }
    m_pending = false;
    replayPlan();
    return true;
}

// The first node with a pending table on the way from input to the node whose table it shows.
QBlendTreeNode *QBlendTreeNode::pendingBelow(const QBlendTreeNode *input)
{
    for (; input; input = input->m_shown) {
        if (input->m_pending)
            return const_cast<QBlendTreeNode *>(input);
    }
    return nullptr;
}

// A node read as soon as it announces its table has nothing to gain from a plan.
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
    const bool waits = deferrable && m_mixesOnRead && readLater() && mayDefer()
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

// A node read only by an output that shows it and writes at once is read as soon as it is told.
bool QBlendTreeNode::readLater() const
{
    const QList<QBlendTreeNode *> &consumers = m_edges.consumers();
    if (consumers.isEmpty())
        return m_output.writesOncePerFrame() && m_output.isEnabled();
    const QBlendTreeNode *reader = consumers.constFirst();
    return consumers.size() > 1 || reader->m_shown != this || !reader->m_output.isEnabled()
        || reader->m_output.writesOncePerFrame() || !reader->m_edges.consumers().isEmpty();
}

bool QBlendTreeNode::readsOnlyExclusively(const QBlendTreeNode *input) const
{
    return !input || input == this
        || input->m_edges.feedsOnly(this);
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
    return input && input != this && mayDefer() && readsOnlyExclusively(input);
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

void QBlendTreeNode::setFrameData(QHash<QQmlProperty, QVariant> &&table,
                                  QList<QQmlProperty> &&order)
{
    ownTable(false);
    m_pending = false;
    m_frameData = std::move(table);
    m_frameOrder = std::move(order);
    m_frameDataHandedOut = false;
    frameLayoutChanged();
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
