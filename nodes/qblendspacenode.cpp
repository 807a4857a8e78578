// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendspacenode.h"
#include "qmorvanelogging_p.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlinfo.h>

#include <cmath>

/*!
    \qmltype BlendSpaceNode
    \inqmlmodule Morvane
    \inherits AbstractBlendSpaceNode
    \brief Mixes any number of nodes laid out along one axis, and can keep its leaves in step.

    Point \c i of the space is \c{sources[i]} at \c{positions[i]}. The points are ordered by
    position; points at equal positions keep their list order. At or below the first position
    the frame data is the first point's, at or above the last position the last point's. In
    between, with \c a the last point at or below \l value and \c b the next one, the frame
    data is exactly what a BlendAnimationNode with \c a as \c source1, \c b as \c source2 and
    the weight \c{(value - a) / (b - a)} gives. With one point the frame data is its source's;
    with none it is empty.

    The node recomputes when \l value, \l sources or \l positions change, and when a source in
    the current mix changes its frame data. A source whose share is 0 makes it neither
    recompute nor emit, so a space over many clips costs per frame what its two mixed clips
    cost.

    While \l synchronizing is true, the node drives the \l {TimelineAnimationNode::currentFrame}
    {currentFrame} of each TimelineAnimationNode that is directly in \l sources and in the
    current mix from one \l {AbstractBlendSpaceNode::phase}{phase}: a leaf whose animation runs from \c from to \c to is set to
    \c{from + phase * (to - from)}, and a leaf that enters the mix is set before the node
    recomputes. While \l {AbstractBlendSpaceNode::running}{running} is also true, the phase advances on Qt's animation clock and
    cycles in the share-weighted mean of the mixed leaves' durations, so clips of different
    lengths stay in step while they are mixed. The node neither starts nor stops the leaves'
    animations; a leaf whose animation runs while the node drives it gets one warning. Sources
    that are not leaves are mixed but not driven.

    Mistakes get a warning, never a crash: entries of one list beyond the other's length and
    points whose position is not finite are ignored, a \l value that is not a number gives the
    first point's frame data, and a \l sources assignment in which one source would make the
    tree a cycle is refused whole. A source that is destroyed becomes \c null in \l sources, and
    a \c null source is no point of the space.
*/

/*!
    \qmlproperty list<BlendTreeNode> BlendSpaceNode::sources

    The nodes that the space mixes, one per entry of \l positions. Assigning a list in which one
    source would make the tree a cycle is refused with a warning naming its index, and the
    node keeps its previous sources. QML assigns an array as a clear and one append per
    entry, and the node recomputes after each; an assignment of n sources costs O(n log n).
    The default is an empty list.
*/

/*!
    \qmlproperty list<real> BlendSpaceNode::positions

    Where each source lies on the axis of \l value. A position that is not finite leaves its
    point out, with a warning. The default is an empty list.
*/

/*!
    \qmlproperty real BlendSpaceNode::value

    The place on the axis at which the node samples. Changes within qFuzzyCompare's tolerance
    are ignored; a step between infinities is a change. The default is \c 0.
*/

/*!
    \qmlproperty list<real> BlendSpaceNode::weights

    Read-only: each source's share in the current frame data, one entry per source, 0 for
    sources outside the mix. The shares in the mix add up to 1.
*/

/*!
    \qmlproperty bool BlendSpaceNode::synchronizing

    Whether the node drives the mixed leaves from \l {AbstractBlendSpaceNode::phase}{phase}. Switching it on takes the phase
    from the mixed leaf with the largest share, so the pose does not jump; switching it off
    leaves every leaf where it is. The default is \c false.
*/


QBlendSpaceNode::QBlendSpaceNode(QObject *parent) : QAbstractBlendSpaceNode(parent)
{
}

qsizetype QBlendSpaceNode::positionCount() const
{
    return m_positions.size();
}

// Whether entry index is a point: a source with a finite position.
bool QBlendSpaceNode::isPoint(qsizetype index) const
{
    return sourceAt(index) && index < m_positions.size() && std::isfinite(m_positions.at(index));
}

void QBlendSpaceNode::insertPoint(qsizetype index)
{
    if (isPoint(index))
        m_points.insert({ m_positions.at(index), index });
}

void QBlendSpaceNode::erasePoint(qsizetype index)
{
    if (isPoint(index))
        m_points.erase(Point { m_positions.at(index), index });
}

void QBlendSpaceNode::clearPoints()
{
    m_points.clear();
}

QList<qreal> QBlendSpaceNode::positions() const
{
    return m_positions;
}

void QBlendSpaceNode::setPositions(const QList<qreal> &positions)
{
    if (m_positions.size() == positions.size() && (positions.isEmpty() || m_positions == positions))
        return;
    m_positions = positions;
    for (qsizetype index = 0; index < m_positions.size(); ++index) {
        if (!std::isfinite(m_positions.at(index))) {
            qmlNodeWarning(lcTree, this).nospace()
                << "positions[" << index << "] is not a finite number: the point is ignored";
        }
    }
    rebuildPoints();
    const QPointer<QBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT positionsChanged();
}

qreal QBlendSpaceNode::value() const
{
    return m_value;
}

void QBlendSpaceNode::setValue(qreal value)
{
    if (fuzzyCompare(m_value, value))
        return;
    m_value = value;
    const QPointer<QBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT valueChanged();
}

// At or below the first position, and for a value that is not a number, the first point
// alone; at or above the last, the last alone; else the two around the value, by the rules of
// BlendAnimationNode's weight.
QBlendSpaceNode::Mix QBlendSpaceNode::mixAt() const
{
    Mix mix;
    if (m_points.empty())
        return mix;
    if (!(m_value > m_points.cbegin()->position)) {
        mix.append(m_points.cbegin()->index, 1);
        return mix;
    }
    if (m_value >= m_points.crbegin()->position) {
        mix.append(m_points.crbegin()->index, 1);
        return mix;
    }
    const auto above = m_points.upper_bound(m_value);
    const auto below = std::prev(above);
    const qreal weight = progressBetween(m_value, below->position, above->position);
    if (weight <= 0) {
        mix.append(below->index, 1);
    } else if (weight >= 1) {
        mix.append(above->index, 1);
    } else {
        mix.append(below->index, 1 - weight);
        mix.append(above->index, weight, weight);
    }
    return mix;
}
