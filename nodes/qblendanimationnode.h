// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDANIMATIONNODE_H
#define QBLENDANIMATIONNODE_H

#include "qblendtreenode.h"
#include "qpropertymask.h"

// Mixes two inputs by a weight. Weight and mask changes, new input frame data and mixPostponed()
// all lead to handleInputFrameDataChanged(), which mixes and then emits frameDataChanged().
// Setting a source only swaps the pointer and emits its signal.
class MORVANE_EXPORT QBlendAnimationNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QBlendTreeNode *source1 READ source1 WRITE setSource1 NOTIFY source1Changed FINAL)
    Q_PROPERTY(QBlendTreeNode *source2 READ source2 WRITE setSource2 NOTIFY source2Changed FINAL)
    Q_PROPERTY(qreal weight READ weight WRITE setWeight NOTIFY weightChanged FINAL)
    Q_PROPERTY(QPropertyMask *mask READ mask WRITE setMask NOTIFY maskChanged FINAL)
    QML_NAMED_ELEMENT(BlendAnimationNode)

public:
    explicit QBlendAnimationNode(QObject *parent = nullptr);

    QBlendTreeNode *source1() const;
    void setSource1(QBlendTreeNode *source);

    QBlendTreeNode *source2() const;
    void setSource2(QBlendTreeNode *source);

    qreal weight() const;
    // Mixes through weightChanged, which the constructor connects to sharesChanged first, so
    // shares are announced before the new frame data.
    void setWeight(qreal weight);

    QPropertyMask *mask() const;
    void setMask(QPropertyMask *mask);

Q_SIGNALS:
    void source1Changed();
    void source2Changed();
    void weightChanged();
    void maskChanged();

private Q_SLOTS:
    // Does nothing while postponesMixing() is true; mixPostponed() calls it again.
    void handleInputFrameDataChanged();

protected:
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;
    void mixPostponed() override;
    // Weight 0.25 gives source1 0.75 and source2 0.25; a node that is both gets 1.
    qreal inputShare(const QBlendTreeNode *input) const override;

private:
    QBlendTreeNode *m_source1 = nullptr;
    QBlendTreeNode *m_source2 = nullptr;
    qreal m_weight = 0.5;
    QPropertyMask *m_mask = nullptr;
    QList<QMetaObject::Connection> m_maskConnections;
};

#endif // QBLENDANIMATIONNODE_H
