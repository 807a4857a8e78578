// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMETABLE_P_H
#define QFRAMETABLE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qglobal.h>
#include <QtCore/qvarlengtharray.h>

#include <vector>

class QBlendTreeNode;
class QPropertyMask;
class QVariant;

// Each function takes the node that holds this part; the table itself, with its write order,
// is the node's.
class QFrameTable
{
public:
    // The node whose table node's is: node itself, or the input it shows in its place.
    static const QBlendTreeNode *shownNode(const QBlendTreeNode *node);
    // The same, with its pending table computed: what every read of a table goes through.
    static const QBlendTreeNode *current(const QBlendTreeNode *node);
    bool shows(const QBlendTreeNode *input) const { return m_shown == input; }
    // Makes the table this node shows its own (sharing its storage), or lets it go when the
    // node is about to replace it.
    void ownTable(QBlendTreeNode *node, bool keep);
    // For a consumer about to lose what it reads from input without being told (input is
    // destroyed, or gains another consumer): its pending table is computed now, and a table
    // that it shows from input becomes its own.
    void settleBefore(QBlendTreeNode *node, const QBlendTreeNode *input);
    // The table goes to a holder who may change it without telling: from now on it is never
    // shown from an input, and every pass looks it up anew.
    void handOut(QBlendTreeNode *node);

    // Which keys, in which order, the table holds: equal for two tables only when they hold
    // the same keys in the same order, 0 while that is not known. While it is not 0 the node
    // knows each time its table's storage changes, and the entries found in it stay valid
    // until then.
    quint64 layout() const { return m_layout; }
    // Changes with each change of the table's storage, unique over every node's storage.
    quint64 storage() const { return m_storage; }
    // A producer gave the table new storage or other keys.
    void layoutChanged();

    bool mayDefer() const { return !m_mirrored; }
    void setMixesOnRead(bool onRead) { m_mixesOnRead = onRead; }
    void setPending(bool pending) { m_pending = pending; }
    void settle(QBlendTreeNode *node);
    // The node announced its table: the next mixing call begins a new plan.
    void closePlan() { m_planOpen = false; }

    // The mixing calls of QBlendTreeNode, by the same names.
    void take(QBlendTreeNode *node, const QBlendTreeNode *input);
    void copy(QBlendTreeNode *node, const QBlendTreeNode *input);
    void take(QBlendTreeNode *node, const QBlendTreeNode *first, const QBlendTreeNode *second,
              const QPropertyMask *mask);
    void blend(QBlendTreeNode *node, const QBlendTreeNode *first, const QBlendTreeNode *second,
               qreal weight, const QPropertyMask *mask);
    void add(QBlendTreeNode *node, const QBlendTreeNode *base, const QBlendTreeNode *additive,
             const QBlendTreeNode *reference, qreal weight, const QPropertyMask *mask);

private:
    class PassInput;

    // A mixing call waits for a reader as one step of a plan when nothing but this node reads
    // its inputs: no one can then read them, or this node, before this node is told of their
    // next change, and the plan read later gives what the call gives now. A plan is the calls
    // made between two announcements of the table.
    struct PlanStep
    {
        enum Kind : quint8 { Take, Copy, Blend, Add };
        Kind kind;
        const QBlendTreeNode *first;
        const QBlendTreeNode *second;
        const QBlendTreeNode *third;
        qreal weight;
    };
    static constexpr int MaxPlanSteps = 8;
    // Whether the call waits; otherwise the steps planned before it have been computed.
    bool planned(QBlendTreeNode *node, const PlanStep &step, bool deferrable);
    bool readLater(const QBlendTreeNode *node) const;
    static bool readsOnlyExclusively(const QBlendTreeNode *node, const QBlendTreeNode *input);
    static QBlendTreeNode *pendingBelow(const QBlendTreeNode *input);
    bool settlesAbovePlans(QBlendTreeNode *node);
    void replayPlan(QBlendTreeNode *node);

    bool mayShow(const QBlendTreeNode *node, const QBlendTreeNode *input) const;
    void show(QBlendTreeNode *node, const QBlendTreeNode *input);
    static void takeOrder(QBlendTreeNode *node, bool secondAdded, const PassInput &first,
                          const PassInput &second);
    void storageChanged(quint64 layout);
    const std::vector<const QVariant *> &frameSlots(const QBlendTreeNode *node) const;
    bool mixesInPlace(const QBlendTreeNode *node, const QBlendTreeNode *first,
                      const QBlendTreeNode *second);

    quint64 m_layout = 0;
    mutable std::vector<const QVariant *> m_slots;
    mutable bool m_slotsValid = false;
    quint64 m_storage = 0;
    // While this node is the only consumer of an input whose table is its own, it shows that
    // table in place of a copy; once it has handed its table out it keeps one of its own.
    const QBlendTreeNode *m_shown = nullptr;
    // The table waits for a reader: for computePendingFrameData(), or for the plan's replay
    // while the plan holds steps.
    bool m_pending = false;
    // The table was handed out: from then on it neither waits nor shows an input.
    bool m_mirrored = false;
    bool m_mixesOnRead = false;
    QVarLengthArray<PlanStep, 3> m_plan;
    // A mixing call was made since the last announcement; the plan's calls are replayed, and
    // plan nothing meanwhile.
    bool m_planOpen = false;
    bool m_replaying = false;
    // The layouts of two inputs last compared, and whether they hold the same keys in order.
    quint64 m_comparedFirst = 0;
    quint64 m_comparedSecond = 0;
    bool m_aligned = false;
};

#endif // QFRAMETABLE_P_H
