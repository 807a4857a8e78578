// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendspace2dnode.h"
#include "qmorvanelogging_p.h"
#include "qplanetriangulation_p.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlinfo.h>

#include <algorithm>
#include <cmath>
#include <utility>

/*!
    \qmltype BlendSpace2DNode
    \inqmlmodule Morvane
    \inherits AbstractBlendSpaceNode
    \brief Mixes any number of nodes placed on a plane, and can keep its leaves in step.

    Point \c i of the space is \c{sources[i]} at \c{positions[i]}. The points are triangulated
    (Delaunay), and \l value chooses the mix: inside a triangle its three corners weigh by
    their barycentric coordinates, on an edge the edge's two ends weigh by the place along it,
    and on a point that point's source is taken alone, at a weight of exactly 1. Outside the
    hull of the points, the nearest place on the hull stands for the value. With every point
    on one line the weights are those of a BlendSpaceNode along that line, at the value's
    projection onto it; with one point its source is taken alone; with none the frame data is
    empty.

    Where four or more points lie on one circle, Delaunay allows several triangulations: the
    node splits each quadrilateral of such points by the diagonal that ends at its least point,
    ordered by \c x, then \c y, so the points on one circle fan out from the least of them.
    The triangles thus depend only on the places, never on the order of the lists.

    The frame data is the sources with a non-zero weight mixed pairwise in list order, as a
    SelectorNode mixes while it fades: the first, then each next one blended in at
    \c{w_k / (w_1 + ... + w_k)}, with the bits of that chain of BlendAnimationNodes. Sources at
    weight 0 are not read, so a space over many clips costs per frame what its (at most three)
    mixed clips cost. The points are triangulated when they change (positions, sources that
    are set, null or destroyed, list lengths), never per frame; a value inside the hull is
    found by a walk from the triangle found last.

    \l synchronizing, \l {AbstractBlendSpaceNode::running}{running} and \l {AbstractBlendSpaceNode::phase}{phase} work as on BlendSpaceNode: while synchronizing,
    the node drives each TimelineAnimationNode that is directly in \l sources and in the mix
    from one phase, and while running the phase advances on Qt's animation clock in the
    share-weighted mean of the mixed leaves' durations.

    Mistakes get a warning, never a crash: entries of one list beyond the other's length and
    points whose position is not finite are ignored; of several usable entries at one place the
    first has the place, and the later ones get a weight of 0 (BlendSpaceNode, where points at
    one place make a step, takes the last one beyond the step); a \l value with a coordinate that
    is not finite is weighed as the last value whose coordinates were both finite (where
    BlendSpaceNode takes its first point for a value that is not a number); a \l sources
    assignment in which one source would make the tree a cycle is refused whole. A source that
    is destroyed becomes \c null in \l sources, and a \c null source is no point of the space.
*/

/*!
    \qmlproperty list<BlendTreeNode> BlendSpace2DNode::sources

    The nodes that the space mixes, one per entry of \l positions. Assigning a list in which one
    source would make the tree a cycle is refused with a warning naming its index, and the
    node keeps its previous sources. QML assigns an array as a clear and one append per
    entry, and the node triangulates after each. The default is an empty list.
*/

/*!
    \qmlproperty list<point> BlendSpace2DNode::positions

    Where each source lies on the plane of \l value. A position with a coordinate that is not
    finite leaves its point out, with a warning; positions that repeat an earlier one get one
    warning per assignment. The default is an empty list.
*/

/*!
    \qmlproperty point BlendSpace2DNode::value

    The place on the plane at which the node samples. A change of each coordinate within
    qFuzzyCompare's tolerance is ignored; a step between infinities is a change. The default is
    \c{Qt.point(0, 0)}.
*/

/*!
    \qmlproperty list<real> BlendSpace2DNode::weights

    Read-only: each source's share in the current frame data, one entry per source, 0 for
    sources outside the mix. The shares add up to 1 while any source has one.
*/

/*!
    \qmlproperty list<int> BlendSpace2DNode::triangles

    Read-only: the triangulation, three indices into \l sources per triangle, counter-clockwise,
    for drawing the plane. Empty while the points lie on one line.
*/

/*!
    \qmlproperty bool BlendSpace2DNode::synchronizing

    Whether the node drives the mixed leaves from \l {AbstractBlendSpaceNode::phase}{phase}. Switching it on takes the phase
    from the mixed leaf with the largest share, the first in list order of equal ones, so the
    pose does not jump; switching it off leaves every leaf where it is. The default is
    \c false.
*/


namespace {

bool isFinite(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// Equal places compare and hash alike, -0 and 0 included.
QPointF place(QPointF point)
{
    return QPointF(point.x() + 0.0, point.y() + 0.0);
}

// QPointF's == is fuzzy: a position moved by a little is a change all the same.
bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    return a.size() == b.size()
        && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                      [](QPointF p, QPointF q) { return p.x() == q.x() && p.y() == q.y(); });
}

} // namespace

QBlendSpace2DNode::QBlendSpace2DNode(QObject *parent)
    : QAbstractBlendSpaceNode(parent), m_triangulation(std::make_unique<QPlaneTriangulation>())
{
    // Every edit of the points ends in one of these, once the node has recomputed.
    connect(this, &QBlendSpace2DNode::sourcesChanged, this, &QBlendSpace2DNode::announceTriangles);
    connect(this, &QBlendSpace2DNode::positionsChanged, this,
            &QBlendSpace2DNode::announceTriangles);
}

QBlendSpace2DNode::~QBlendSpace2DNode() = default;

qsizetype QBlendSpace2DNode::positionCount() const
{
    return m_positions.size();
}

// The usable entries anew; the points are triangulated again only when their places changed.
void QBlendSpace2DNode::pointsEdited()
{
    QList<qsizetype> indices;
    QList<QPointF> places;
    QSet<std::pair<qreal, qreal>> taken;
    for (qsizetype index = 0, count = qMin(sourceCount(), m_positions.size()); index < count;
         ++index) {
        const QPointF position = place(m_positions.at(index));
        const std::pair<qreal, qreal> key(position.x(), position.y());
        if (!sourceAt(index) || !isFinite(position) || taken.contains(key))
            continue;
        taken.insert(key);
        indices.append(index);
        places.append(position);
    }
    m_pointIndices = indices;
    if (!samePoints(places, m_pointPlaces)) {
        m_pointPlaces = places;
        m_triangulation->build(m_pointPlaces);
    }
    QList<int> triangles;
    for (const auto &corners : m_triangulation->triangles()) {
        for (int corner : corners)
            triangles.append(int(m_pointIndices.at(corner)));
    }
    if (triangles.size() != m_triangles.size()
        || (!triangles.isEmpty() && triangles != m_triangles)) {
        m_triangles = triangles;
        m_trianglesPending = true;
    }
}

void QBlendSpace2DNode::announceTriangles()
{
    if (std::exchange(m_trianglesPending, false))
        Q_EMIT trianglesChanged();
}

QList<int> QBlendSpace2DNode::triangles() const
{
    return m_triangles;
}

QList<QPointF> QBlendSpace2DNode::positions() const
{
    return m_positions;
}

void QBlendSpace2DNode::setPositions(const QList<QPointF> &positions)
{
    if (samePoints(m_positions, positions))
        return;
    m_positions = positions;
    warnAboutPlaces();
    rebuildPoints();
    const QPointer<QBlendSpace2DNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT positionsChanged();
}

// One warning per position that is not finite, and one for all that repeat an earlier one.
void QBlendSpace2DNode::warnAboutPlaces()
{
    QHash<std::pair<qreal, qreal>, qsizetype> first;
    qsizetype repeated = -1;
    qsizetype repeatedOf = -1;
    qsizetype repeats = 0;
    for (qsizetype index = 0; index < m_positions.size(); ++index) {
        const QPointF position = place(m_positions.at(index));
        if (!isFinite(position)) {
            qmlNodeWarning(lcTree, this).nospace()
                << "positions[" << index << "] is not a finite point: the point is ignored";
            continue;
        }
        const std::pair<qreal, qreal> key(position.x(), position.y());
        const auto earlier = first.constFind(key);
        if (earlier == first.cend()) {
            first.insert(key, index);
            continue;
        }
        if (repeats++ == 0) {
            repeated = index;
            repeatedOf = earlier.value();
        }
    }
    if (repeats > 0) {
        qmlNodeWarning(lcTree, this).nospace()
            << repeats << " positions repeat an earlier one, the first positions[" << repeated
            << "] that of positions[" << repeatedOf
            << "]: of the sources at one place, the first usable one has the weight";
    }
}

QPointF QBlendSpace2DNode::value() const
{
    return m_value;
}

void QBlendSpace2DNode::setValue(QPointF value)
{
    if (fuzzyCompare(m_value.x(), value.x()) && fuzzyCompare(m_value.y(), value.y()))
        return;
    m_value = value;
    if (isFinite(value))
        m_place = value;
    const QPointer<QBlendSpace2DNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT valueChanged();
}

// The shares of the triangulation, in list order, each blended in at its part of the shares so
// far.
QBlendSpace2DNode::Mix QBlendSpace2DNode::mixAt() const
{
    QPlaneTriangulation::Shares found = m_triangulation->sharesAt(m_place);
    auto &shares = found.shares;
    for (int i = 1; i < found.count; ++i) {
        for (int j = i; j > 0 && shares[j].point < shares[j - 1].point; --j)
            std::swap(shares[j], shares[j - 1]);
    }
    Mix mix;
    qreal sum = 0;
    for (int i = 0; i < found.count; ++i) {
        if (shares[i].weight <= 0)
            continue;
        sum += shares[i].weight;
        mix.append(m_pointIndices.at(shares[i].point), shares[i].weight, shares[i].weight / sum);
    }
    return mix;
}
