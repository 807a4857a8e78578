// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDTREENODE_H
#define QBLENDTREENODE_H

#include "morvaneglobal.h"
// The engine's parts, which a node holds by value; their headers are installed with this one.
#include "engine/qeffectiveweight_p.h"
#include "engine/qframetable_p.h"
#include "engine/qnodeedges_p.h"
#include "engine/qnodeoutput_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qobject.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqml.h>
// Frame data keys hash with the qHash that qqmlproperty.h declares for QQmlProperty: on the
// object and the property name, so two keys for one property of one object hash alike.
#include <QtQml/qqmlproperty.h>

class QDrivenSource;
class QLoggingCategory;
class QPropertyMask;

class MORVANE_EXPORT QBlendTreeNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool outputEnabled READ outputEnabled WRITE setOutputEnabled NOTIFY outputEnabledChanged FINAL)
    Q_PROPERTY(bool writeOncePerFrame READ writeOncePerFrame WRITE setWriteOncePerFrame NOTIFY writeOncePerFrameChanged FINAL)
    Q_PROPERTY(qreal effectiveWeight READ effectiveWeight NOTIFY effectiveWeightChanged FINAL)
    QML_NAMED_ELEMENT(BlendTreeNode)
    QML_UNCREATABLE("Interface Class")

public:
    explicit QBlendTreeNode(QObject *parent = nullptr);
    ~QBlendTreeNode() override;

    QHash<QQmlProperty, QVariant> &frameData();

    bool outputEnabled() const;
    void setOutputEnabled(bool enabled);

    bool writeOncePerFrame() const;
    void setWriteOncePerFrame(bool once);
    // Writes the output that waits for the frame, if any, now.
    void flushOutput();

    qreal effectiveWeight() const;
    // For inspection: the size of the table last computed, whether the node computed one at
    // all, and whether it issued a warning since its creation. None computes or hands out the
    // table.
    qsizetype propertyCount() const;
    bool hasFrameData() const;
    bool hasWarned() const;

Q_SIGNALS:
    void frameDataChanged();
    void outputEnabledChanged();
    void writeOncePerFrameChanged();
    void effectiveWeightChanged();

private Q_SLOTS:
    bool handleFrameDataChanged();
    void publishFrameData();

protected:
    // Another node's table as a hash, for C++ code that reads it, without handing it out: the
    // mixing calls below read the tables themselves.
    static const QHash<QQmlProperty, QVariant> &frameDataOf(const QBlendTreeNode *node);

    // The edges of the tree. Every kind of node records its inputs here, so that the checks
    // over the tree see the inputs of every kind of node. An input recorded twice (a node that
    // is both inputs of a blend) is removed once per record.
    bool refusesInput(const QBlendTreeNode *input, const QString &name) const;
    void addInput(QBlendTreeNode *input);
    void removeInput(QBlendTreeNode *input);
    // Puts input in member's place, recorded as an input; false when it is already there or
    // refused (name is the property that the warning names).
    bool replaceInput(QBlendTreeNode *&member, QBlendTreeNode *input, const QString &name);
    // Called after an input's frame data changed (and it wrote its own output), once per record.
    virtual void inputFrameDataChanged(QBlendTreeNode *input);
    // Called from a recorded input's destructor: the node lets go of every reference to it.
    virtual void inputDestroyed(QBlendTreeNode *input);
    // The share of what this node shows that it takes from input, over all of input's records.
    virtual qreal inputShare(const QBlendTreeNode *input) const;
    // Called when the shares of the inputs may have changed, for the nodes below whose
    // effective weight is watched.
    void sharesChanged();

    // A node that plays a cycle of its own (a leaf whose animation runs, a space that runs in
    // step) tells where it stands in it, from 0 to 1, and can be moved in it; other nodes
    // have no cycle. Through these, a node follows its inputs' cycles whatever their kind.
    virtual bool cyclePhase(qreal *phase) const;
    virtual void seekCycle(qreal phase);
    // A cycle played backward (at a negative speed) completes when its phase reaches 0.
    virtual bool playsCycleBackward() const;
    // A node whose cycle starts or stops tells its consumers so.
    void cycleChanged();
    virtual void inputCycleChanged(QBlendTreeNode *input);
    static bool cyclePhaseOf(const QBlendTreeNode *node, qreal *phase)
    {
        return node && node->cyclePhase(phase);
    }
    static bool playsCycleBackwardOf(const QBlendTreeNode *node)
    {
        return node && node->playsCycleBackward();
    }
    static void seekCycleOf(QBlendTreeNode *node, qreal phase)
    {
        if (node)
            node->seekCycle(phase);
    }
    // A node that a consumer may drive through its cycle gives its interface for that.
    virtual QDrivenSource *drivenSource();
    static QDrivenSource *drivenSourceOf(QBlendTreeNode *node)
    {
        return node ? node->drivenSource() : nullptr;
    }

    // This node's frame data from its inputs, by the mixing rules every node shares. An input
    // may be null (no frame data) or this node itself (its current frame data). A mask confines
    // the mixing to its properties, and keeps the first input's value for every other one.
    void takeFrameData(const QBlendTreeNode *input);
    // As takeFrameData(), into a table of this node's own: the input keeps updating its table
    // in place, and this node's table keeps its storage from one call to the next.
    void copyFrameData(const QBlendTreeNode *input);
    void takeFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second,
                       const QPropertyMask *mask);
    void blendFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second, qreal weight,
                        const QPropertyMask *mask = nullptr);
    void addFrameData(const QBlendTreeNode *base, const QBlendTreeNode *additive,
                      const QBlendTreeNode *reference, qreal weight, const QPropertyMask *mask);
    // What a BlendAnimationNode makes of two inputs at a weight: the first whole at or below 0,
    // the second (inside the mask) at or above 1, the blend in between.
    void mixFrameData(const QBlendTreeNode *first, const QBlendTreeNode *second, qreal weight,
                      const QPropertyMask *mask);

    // Records that this node warns, and tells whether category lets the warning through.
    bool warns(const QLoggingCategory &category) const;

    // Equal for a node's real-valued properties: within qFuzzyCompare's tolerance for finite
    // values, identical otherwise, so that a step between infinities is a change.
    static bool fuzzyCompare(qreal first, qreal second);
    // For a real property that refuses what is not a finite number: stores value unless it is
    // not finite (one warning naming the property) or equal by fuzzyCompare(), and returns
    // whether it stored it.
    bool replaceFinite(qreal &member, qreal value, const char *name) const;
    // A share of a cycle wrapped into [0, 1).
    static qreal wrappedShare(qreal share);
    // How far value lies on the way from low to high, and the inverse. A span too wide for a
    // double is taken with every operand halved, which is exact, where the difference alone
    // would overflow to infinity.
    static qreal progressBetween(qreal value, qreal low, qreal high);
    static qreal placeBetween(qreal progress, qreal low, qreal high);
    // A node that writes once per frame and feeds no other node may mix when it writes: true
    // when the mixing is to wait, and mixPostponed() is then called when the node writes.
    bool postponesMixing();
    virtual void mixPostponed();

    // A producer whose new table can wait for a reader marks it pending and emits
    // frameDataChanged() as for a table computed; computePendingFrameData() brings the table up
    // to date when a consumer, the output or frameData() first reads it, so a table that
    // nothing reads is not computed. A producer that computes its table at once clears the mark.
    // Neither may wait once the table was handed out: its holder reads it without asking.
    bool mayDefer() const { return m_table.mayDefer(); }
    // A kind whose mixing calls may wait for a reader, as steps of a plan: one that never
    // begins a new table by reading its own (an earlier plan read later would see the inputs
    // of now, not of then). Off by default.
    void setMixesOnRead(bool onRead) { m_table.setMixesOnRead(onRead); }
    void setFrameDataPending(bool pending);
    virtual void computePendingFrameData();
    // Computes the pending table now: for a producer about to lose what it computes from.
    void settleFrameData();

    // A producer's new table, whole, with the order in which the output writes its keys (keys
    // that the order misses are written after it, in the table's order), which the producer
    // then announces with frameDataChanged().
    void setFrameData(QHash<QQmlProperty, QVariant> &&table, QList<QQmlProperty> &&order);
    // The same from slots in write order, each key once. The producer may go on changing the
    // values where they stand in the slots it gave for as long as mayUpdateInPlace() holds.
    void setFrameData(QFrameSlots &&entries);
    bool mayUpdateInPlace() const;

    // The hash that mirrors the table, with the table's write order: built when frameData() or
    // frameDataOf() asks for it, and kept up to date from then on once frameData() handed it
    // out. Kept as fields for the C++ producers written against them: a producer that assigns
    // or changes them and emits frameDataChanged() replaces the table with them, as
    // setFrameData() does (keys that the order misses follow it, in the hash's order).
    QHash<QQmlProperty, QVariant> m_frameData;
    QList<QQmlProperty> m_frameOrder;
    // Set when frameData() hands the table out, or a holder's change to the mirror became the
    // table: a producer that updates its table in place builds it afresh instead (which clears
    // the flag).
    bool m_frameDataHandedOut = false;
    // Tells that the table has other keys than before. A producer need not call it any more:
    // the engine finds a new table by itself.
    Q_DECL_DEPRECATED_X("the engine finds a producer's new table by itself")
    void frameLayoutChanged();

private:
    friend class QNodeAccess;

    bool m_computed = false;
    mutable bool m_warned = false;
    // How a frame is made, part by part; each part reaches the others' through QNodeAccess.
    QNodeEdges m_edges;
    QFrameTable m_table;
    QNodeOutput m_output;
    mutable QEffectiveWeight m_effectiveWeight;
};

#endif // QBLENDTREENODE_H
