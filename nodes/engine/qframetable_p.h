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

#include "engine/qframemirror_p.h"
#include "engine/qframeslots_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qvarlengtharray.h>

class QBlendTreeNode;
class QPropertyMask;

// Each function takes the node that holds this part; the hash that mirrors the table for C++
// code is the node's.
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
    // shown from an input, and its mirror follows every change of the table.
    void handOut(QBlendTreeNode *node);
    // The mirror of the table of node (its own, not shown), up to date.
    static const QHash<QQmlProperty, QVariant> &mirror(const QBlendTreeNode *node);
    // A producer's new table from a hash and its write order: keys that the order misses
    // follow, in the hash's order. The hash becomes the mirror.
    void setTable(QBlendTreeNode *node, QHash<QQmlProperty, QVariant> &&table,
                  QList<QQmlProperty> &&order);
    void setTable(QBlendTreeNode *node, QFrameSlots &&entries);
    const QFrameSlots &tableSlots() const { return m_slots; }
    // The number of properties of the table that node (this part's holder) shows, without
    // reading it: an edit of its mirror that nothing has read yet counts.
    qsizetype count(const QBlendTreeNode *node) const;

    // A producer gave the table other keys.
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
    void show(const QBlendTreeNode *input);
    bool mixesInPlace(const QBlendTreeNode *node, const QBlendTreeNode *first,
                      const QBlendTreeNode *second);
    // The table's values changed: a mirror that was handed out follows at once.
    void changed(QBlendTreeNode *node);
    void followMirror(QBlendTreeNode *node);
    // New slots of the node's own, with new layout and values marks.
    void replaceSlots(QBlendTreeNode *node, QFrameSlots &&entries);
    void computePending(QBlendTreeNode *node);
    void takeSlots(QBlendTreeNode *node, const QBlendTreeNode *from);
    // A holder of the mirror changed it: it becomes the table.
    void adoptMirror(QBlendTreeNode *node);

    QFrameSlots m_slots;
    // Which keys, in which order, the table holds: equal for two tables only when they hold
    // the same keys in the same order, 0 while that is not known, so that a pass over aligned
    // tables need not compare their keys.
    quint64 m_layout = 0;
    // Changes with each change of the table's values, unique over every node's tables: a
    // table taken whole from another keeps the other's.
    quint64 m_values = 0;
    QFrameMirror m_mirror;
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
