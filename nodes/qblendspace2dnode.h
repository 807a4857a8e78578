// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDSPACE2DNODE_H
#define QBLENDSPACE2DNODE_H

#include "qabstractblendspacenode.h"

#include <QtCore/qlist.h>
#include <QtCore/qpoint.h>

#include <memory>

class QPlaneTriangulation;

class MORVANE_EXPORT QBlendSpace2DNode : public QAbstractBlendSpaceNode
{
    Q_OBJECT
    Q_PROPERTY(
        QList<QPointF> positions READ positions WRITE setPositions NOTIFY positionsChanged FINAL)
    Q_PROPERTY(QPointF value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(QList<int> triangles READ triangles NOTIFY trianglesChanged FINAL)
    QML_NAMED_ELEMENT(BlendSpace2DNode)

public:
    explicit QBlendSpace2DNode(QObject *parent = nullptr);
    ~QBlendSpace2DNode() override;

    QList<QPointF> positions() const;
    void setPositions(const QList<QPointF> &positions);

    QPointF value() const;
    void setValue(QPointF value);

    QList<int> triangles() const;

Q_SIGNALS:
    void positionsChanged();
    void valueChanged();
    void trianglesChanged();

protected:
    Mix mixAt() const override;
    qsizetype positionCount() const override;
    void pointsEdited() override;

private:
    void warnAboutPlaces();
    void announceTriangles();

    QList<QPointF> m_positions;
    QPointF m_value;
    // The value that the weights follow: the last one whose coordinates were both finite.
    QPointF m_place;
    // The usable entries, each the first at its place, in list order: the triangulation's
    // points are their positions.
    QList<qsizetype> m_pointIndices;
    QList<QPointF> m_pointPlaces;
    std::unique_ptr<QPlaneTriangulation> m_triangulation;
    QList<int> m_triangles;
    bool m_trianglesPending = false;
};

#endif // QBLENDSPACE2DNODE_H
