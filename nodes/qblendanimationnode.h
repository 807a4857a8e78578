// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDANIMATIONNODE_H
#define QBLENDANIMATIONNODE_H

#include "qblendtreenode.h"

class MORVANE_EXPORT QBlendAnimationNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QBlendTreeNode *source1 READ source1 WRITE setSource1 NOTIFY source1Changed FINAL)
    Q_PROPERTY(QBlendTreeNode *source2 READ source2 WRITE setSource2 NOTIFY source2Changed FINAL)
    Q_PROPERTY(qreal weight READ weight WRITE setWeight NOTIFY weightChanged FINAL)
    QML_NAMED_ELEMENT(BlendAnimationNode)

public:
    explicit QBlendAnimationNode(QObject *parent = nullptr);

    QBlendTreeNode *source1() const;
    void setSource1(QBlendTreeNode *source);

    QBlendTreeNode *source2() const;
    void setSource2(QBlendTreeNode *source);

    qreal weight() const;
    void setWeight(qreal weight);

Q_SIGNALS:
    void source1Changed();
    void source2Changed();
    void weightChanged();

private Q_SLOTS:
    void handleInputFrameDataChanged();

private:
    bool refusesSource(const QBlendTreeNode *source, const char *name) const;
    void replaceSource(QBlendTreeNode *&source, QBlendTreeNode *newSource,
                       QMetaObject::Connection &feed, QMetaObject::Connection &watch,
                       void (QBlendAnimationNode::*setter)(QBlendTreeNode *));

    QBlendTreeNode *m_source1 = nullptr;
    QBlendTreeNode *m_source2 = nullptr;
    qreal m_weight = 0.5;
    QMetaObject::Connection m_source1Feed;
    QMetaObject::Connection m_source2Feed;
    QMetaObject::Connection m_source1Watch;
    QMetaObject::Connection m_source2Watch;
};

#endif // QBLENDANIMATIONNODE_H
