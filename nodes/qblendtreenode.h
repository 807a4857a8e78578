// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDTREENODE_H
#define QBLENDTREENODE_H

#include "morvaneglobal.h"

#include <QtCore/qhash.h>
#include <QtCore/qobject.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqml.h>
// Frame data keys hash with the qHash that qqmlproperty.h declares for QQmlProperty: on the
// object and the property name, so two keys for one property of one object hash alike.
#include <QtQml/qqmlproperty.h>

#include <vector>

class QPropertyMask;
namespace QPropertyWriter {
struct Write;
}

class MORVANE_EXPORT QBlendTreeNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool outputEnabled READ outputEnabled WRITE setOutputEnabled NOTIFY outputEnabledChanged FINAL)
    Q_PROPERTY(bool writeOncePerFrame READ writeOncePerFrame WRITE setWriteOncePerFrame NOTIFY writeOncePerFrameChanged FINAL)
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

Q_SIGNALS:
    void frameDataChanged();
    void outputEnabledChanged();
    void writeOncePerFrameChanged();

private Q_SLOTS:
    void handleFrameDataChanged();

protected:
    // The table of another node, for consumers of its frame data, without handing it out.
    static const QHash<QQmlProperty, QVariant> &frameDataOf(const QBlendTreeNode *node)
    {
        return node->m_frameData;
    }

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

    // Equal for a node's real-valued properties: within qFuzzyCompare's tolerance for finite
    // values, identical otherwise, so that a step between infinities is a change.
    static bool fuzzyCompare(qreal first, qreal second);
    // A node that writes once per frame and feeds no other node may mix when it writes: true
    // when the mixing is to wait, and mixPostponed() is then called when the node writes.
    bool postponesMixing();
    virtual void mixPostponed();

    // Subclasses replace the table as a whole, then emit frameDataChanged().
    QHash<QQmlProperty, QVariant> m_frameData;
    // The table's keys in the order the output writes them; a producer that changes which keys
    // the table holds sets it too. Keys it misses are written after it, in the table's order.
    QList<QQmlProperty> m_frameOrder;
    // Set when frameData() hands the table out: its holder may have changed it since, so a
    // producer that updates the table in place must build it afresh (and clear the flag).
    bool m_frameDataHandedOut = false;
    // A producer that keeps its table's storage for as long as it changes only values calls
    // this each time it gives the table new storage or other keys, so that consumers may find
    // its values where they stood. Until then, and from frameData() on, every pass looks the
    // table up anew.
    void frameLayoutChanged();

private:
    using FrameIterator = QHash<QQmlProperty, QVariant>::const_iterator;
    class PassInput;

    void takeOrder(bool secondAdded, const PassInput &first, const PassInput &second);
    void writeOutput();
    bool planWrites(const QHash<QQmlProperty, QVariant> &frameData, FrameIterator *writes) const;
    void makeWritePlan(const QHash<QQmlProperty, QVariant> &frameData);
    void notifyConsumers();
    void scheduleOutput();
    void storageChanged(quint64 layout);
    const std::vector<const QVariant *> &frameSlots() const;
    bool mixesInPlace(const QBlendTreeNode *first, const QBlendTreeNode *second);
    QList<QPropertyWriter::Write> plannedWrites(const QHash<QQmlProperty, QVariant> &frameData);

    bool m_outputEnabled = false;
    bool m_feedbackWarned = false;
    int m_outputDepth = 0;
    // How the output writes the table in m_frameOrder: for each key in the table's own order
    // (m_planLayout), its place among the writes. Valid while the table holds those very keys
    // in that layout and m_frameOrder is still the list that the plan was made from.
    QList<QQmlProperty> m_planOrder;
    QList<QQmlProperty> m_planLayout;
    QList<qsizetype> m_planRank;
    // Which keys, in which order, m_frameData holds: equal for two tables only when they hold
    // the same keys in the same order, 0 while that is not known. While it is not 0 this node
    // knows each time its table's storage changes, and the entries found in it stay valid
    // until then.
    quint64 m_layout = 0;
    mutable std::vector<const QVariant *> m_slots;
    mutable bool m_slotsValid = false;
    QList<QPropertyWriter::Write> m_writes; // the entries in the order of the writes
    bool m_writesValid = false;
    // The layouts of two inputs last compared, and whether they hold the same keys in order.
    quint64 m_comparedFirst = 0;
    quint64 m_comparedSecond = 0;
    bool m_aligned = false;

    bool m_writeOncePerFrame = false;
    bool m_outputPending = false;
    bool m_mixPending = false;
    bool m_flushing = false;
    QList<QBlendTreeNode *> m_inputs;
    QList<QBlendTreeNode *> m_consumers;
};

#endif // QBLENDTREENODE_H
