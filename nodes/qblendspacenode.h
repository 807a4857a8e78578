// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDSPACENODE_H
#define QBLENDSPACENODE_H

#include "qabstractblendspacenode.h"

#include <QtCore/qlist.h>

#include <set>

// Samples a one-dimensional blend space: usable entries sit in a set sorted by position, and
// mixAt() looks the value up there, giving one point or two neighbours whose shares add up to 1.
// Setters store their field before recomputing; setPositions() also rebuilds the set first, since
// mixAt() reads it.
class MORVANE_EXPORT QBlendSpaceNode : public QAbstractBlendSpaceNode
{
    Q_OBJECT
    Q_PROPERTY(
        QList<qreal> positions READ positions WRITE setPositions NOTIFY positionsChanged FINAL)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged FINAL)
    QML_NAMED_ELEMENT(BlendSpaceNode)

public:
    explicit QBlendSpaceNode(QObject *parent = nullptr);

    QList<qreal> positions() const;
    void setPositions(const QList<qreal> &positions);

    qreal value() const;
    void setValue(qreal value);

Q_SIGNALS:
    void positionsChanged();
    void valueChanged();

protected:
    Mix mixAt() const override;
    qsizetype positionCount() const override;
    void insertPoint(qsizetype index) override;
    // Looks the point up by its current source and position, so it must run before either changes,
    // or the old entry stays in the set.
    void erasePoint(qsizetype index) override;
    void clearPoints() override;

private:
    // A usable entry of the lists: index into sources and positions.
    struct Point
    {
        qreal position;
        qsizetype index;
    };
    // Points at equal positions keep their list order.
    struct ByPlace
    {
        using is_transparent = void;
        bool operator()(const Point &a, const Point &b) const
        {
            return a.position < b.position || (a.position == b.position && a.index < b.index);
        }
        // Serves upper_bound() in mixAt(): with positions 0, 1, 1, 3 and value 1 it finds 3, so
        // the later point at 1 plays alone.
        bool operator()(qreal position, const Point &point) const
        {
            return position < point.position;
        }
        bool operator()(const Point &point, qreal position) const
        {
            return point.position < position;
        }
    };
    using Points = std::set<Point, ByPlace>;

    // Keeps NaN out of the set, where it would break the ordering.
    bool isPoint(qsizetype index) const;

    QList<qreal> m_positions;
    Points m_points;
    qreal m_value = 0;
};

#endif // QBLENDSPACENODE_H
