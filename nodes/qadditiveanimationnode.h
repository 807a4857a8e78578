// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QADDITIVEANIMATIONNODE_H
#define QADDITIVEANIMATIONNODE_H

#include "qblendtreenode.h"
#include "qpropertymask.h"

// Puts the scaled change of one input on top of another. The setters, a change in the mask and an
// input's new frame data all end in update(), which rewrites the frame data and emits
// frameDataChanged(). An input that replaceInput() turns down causes neither a recompute nor a
// signal.
class MORVANE_EXPORT QAdditiveAnimationNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QBlendTreeNode *base READ base WRITE setBase NOTIFY baseChanged FINAL)
    Q_PROPERTY(QBlendTreeNode *additive READ additive WRITE setAdditive NOTIFY additiveChanged FINAL)
    Q_PROPERTY(QBlendTreeNode *reference READ reference WRITE setReference NOTIFY referenceChanged FINAL)
    Q_PROPERTY(qreal weight READ weight WRITE setWeight NOTIFY weightChanged FINAL)
    Q_PROPERTY(QPropertyMask *mask READ mask WRITE setMask NOTIFY maskChanged FINAL)
    QML_NAMED_ELEMENT(AdditiveAnimationNode)

public:
    explicit QAdditiveAnimationNode(QObject *parent = nullptr);

    QBlendTreeNode *base() const;
    void setBase(QBlendTreeNode *base);

    QBlendTreeNode *additive() const;
    void setAdditive(QBlendTreeNode *additive);

    QBlendTreeNode *reference() const;
    void setReference(QBlendTreeNode *reference);

    qreal weight() const;
    void setWeight(qreal weight);

    QPropertyMask *mask() const;
    void setMask(QPropertyMask *mask);

Q_SIGNALS:
    void baseChanged();
    void additiveChanged();
    void referenceChanged();
    void weightChanged();
    void maskChanged();

protected:
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    // Checks all three roles, since one node may fill several; it skips update(), so the frame
    // data stays.
    void inputDestroyed(QBlendTreeNode *input) override;
    // A node that is both base and additive at weight 0.5 reports 1.5; the reference adds 0.
    qreal inputShare(const QBlendTreeNode *input) const override;

private:
    // Tests m_weight > 0, which is false for NaN too, so the base is then taken alone.
    void update();

    QBlendTreeNode *m_base = nullptr;
    QBlendTreeNode *m_additive = nullptr;
    QBlendTreeNode *m_reference = nullptr;
    qreal m_weight = 1;
    QPropertyMask *m_mask = nullptr;
    QList<QMetaObject::Connection> m_maskConnections;
};

#endif // QADDITIVEANIMATIONNODE_H
