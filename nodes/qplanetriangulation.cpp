// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qplanetriangulation_p.h"

#include <QtCore/qhash.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Twice the signed area of a, b, c: above 0 when they turn counter-clockwise.
qreal orientation(QPointF a, QPointF b, QPointF c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

bool lessPlace(QPointF a, QPointF b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

// Above 0 when d lies inside the circle through a, b and c, counter-clockwise.
qreal inCircle(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const qreal adx = a.x() - d.x(), ady = a.y() - d.y();
    const qreal bdx = b.x() - d.x(), bdy = b.y() - d.y();
    const qreal cdx = c.x() - d.x(), cdy = c.y() - d.y();
    return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
        + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
        + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

qreal dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

quint64 edgeKey(int from, int to)
{
    return quint64(quint32(from)) << 32 | quint32(to);
}

} // namespace

void QPlaneTriangulation::build(const QList<QPointF> &points)
{
    m_points = points;
    m_triangles.clear();
    m_hull.clear();
    m_lineProgress.clear();
    m_lastTriangle = 0;
    // Taken in the order of their places, so that the triangles do not depend on the list's.
    std::vector<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&points](int a, int b) { return lessPlace(points.at(a), points.at(b)); });
    qsizetype apex = 2;
    while (apex < qsizetype(order.size())
           && orientation(points.at(order[0]), points.at(order[1]), points.at(order[apex])) == 0)
        ++apex;
    if (apex >= qsizetype(order.size())) {
        m_hull = order;
        for (int point : order)
            m_lineProgress.push_back(lineProgress(points.at(point)));
        return;
    }
    buildFan(order, apex);
    // Each next point lies beyond every point before it, outside their hull.
    for (qsizetype next = apex + 1; next < qsizetype(order.size()); ++next)
        addOutside(order[next]);
    connectNeighbours();
    makeDelaunay();
}

// The points before apex lie on one line; each segment of it makes a triangle with apex.
void QPlaneTriangulation::buildFan(const std::vector<int> &order, qsizetype apex)
{
    const int top = order[apex];
    const bool left
        = orientation(m_points.at(order[0]), m_points.at(order[1]), m_points.at(top)) > 0;
    for (qsizetype i = 0; i + 1 < apex; ++i) {
        const int a = order[i], b = order[i + 1];
        m_triangles.push_back({ { left ? a : b, left ? b : a, top }, { -1, -1, -1 } });
    }
    if (left) {
        m_hull.assign(order.begin(), order.begin() + apex);
        m_hull.push_back(top);
    } else {
        m_hull = { order[0], top };
        for (qsizetype i = apex - 1; i > 0; --i)
            m_hull.push_back(order[i]);
    }
}

// Connects point to each edge of the hull that it sees; those edges form one chain.
void QPlaneTriangulation::addOutside(int point)
{
    const qsizetype size = qsizetype(m_hull.size());
    const auto visible = [&](qsizetype i) {
        return orientation(m_points.at(m_hull[i % size]), m_points.at(m_hull[(i + 1) % size]),
                           m_points.at(point))
            < 0;
    };
    qsizetype start = 0;
    while (start < size && !(visible(start) && !visible(start + size - 1)))
        ++start;
    if (start == size)
        return;
    qsizetype end = start;
    while (visible(end)) {
        m_triangles.push_back(
            { { m_hull[(end + 1) % size], m_hull[end % size], point }, { -1, -1, -1 } });
        ++end;
    }
    std::vector<int> hull;
    for (qsizetype i = end; i <= start + size; ++i)
        hull.push_back(m_hull[i % size]);
    hull.push_back(point);
    m_hull = std::move(hull);
}

void QPlaneTriangulation::connectNeighbours()
{
    QHash<quint64, int> open;
    for (int t = 0; t < int(m_triangles.size()); ++t) {
        for (int side = 0; side < 3; ++side) {
            const int from = m_triangles[t].corners[(side + 1) % 3];
            const int to = m_triangles[t].corners[(side + 2) % 3];
            const auto twin = open.constFind(edgeKey(to, from));
            if (twin == open.cend()) {
                open.insert(edgeKey(from, to), t * 3 + side);
                continue;
            }
            m_triangles[t].neighbours[side] = twin.value() / 3;
            m_triangles[twin.value() / 3].neighbours[twin.value() % 3] = t;
        }
    }
}

// Lawson's flips, until every edge is legal. Rounding on positions that lie nearly on one
// circle could make two edges disagree without end: the flips are bounded, and what is left
// then is still a triangulation.
void QPlaneTriangulation::makeDelaunay()
{
    std::vector<std::pair<int, int>> pending;
    for (int t = 0; t < int(m_triangles.size()); ++t) {
        for (int side = 0; side < 3; ++side)
            pending.emplace_back(t, side);
    }
    qsizetype flips = 0;
    const qsizetype maxFlips = 16 * qsizetype(m_points.size()) * qsizetype(m_points.size());
    while (!pending.empty() && flips < maxFlips) {
        const auto [t, side] = pending.back();
        pending.pop_back();
        if (m_triangles[t].neighbours[side] < 0 || isLegal(t, side))
            continue;
        const int u = m_triangles[t].neighbours[side];
        flip(t, side);
        ++flips;
        pending.insert(pending.end(), { { t, 0 }, { t, 2 }, { u, 0 }, { u, 1 } });
    }
}

// The edge opposite corner side of triangle, between it and its neighbour, in the
// quadrilateral of the two: the Delaunay diagonal, and of two on one circle the one that ends
// at the quadrilateral's least point. Decided on the four points in one order whichever
// triangle asks, so both sides of an edge agree.
bool QPlaneTriangulation::isLegal(int triangle, int side) const
{
    const Triangle &t = m_triangles[triangle];
    const Triangle &u = m_triangles[t.neighbours[side]];
    const int b = t.corners[(side + 1) % 3];
    const int c = t.corners[(side + 2) % 3];
    int d = -1;
    for (int corner : u.corners) {
        if (corner != b && corner != c)
            d = corner;
    }
    const int quad[4] = { t.corners[side], b, d, c };
    int least = 0;
    for (int i = 1; i < 4; ++i) {
        if (lessPlace(m_points.at(quad[i]), m_points.at(quad[least])))
            least = i;
    }
    const auto at = [&](int i) { return m_points.at(quad[(least + i) % 4]); };
    const bool diagonalFromLeast = inCircle(at(0), at(1), at(2), at(3)) <= 0;
    // b and c are quad[1] and quad[3]: they are the diagonal from the least point when that
    // point is one of them.
    return diagonalFromLeast == (least % 2 == 1);
}

// Triangles a b c and d c b become a b d and a d c.
void QPlaneTriangulation::flip(int triangle, int side)
{
    Triangle &t = m_triangles[triangle];
    const int u = t.neighbours[side];
    Triangle &other = m_triangles[u];
    const int a = t.corners[side];
    const int b = t.corners[(side + 1) % 3];
    const int c = t.corners[(side + 2) % 3];
    const int acrossCA = t.neighbours[(side + 1) % 3];
    const int acrossAB = t.neighbours[(side + 2) % 3];
    int j = 0;
    while (other.corners[j] == b || other.corners[j] == c)
        ++j;
    const int d = other.corners[j];
    const int acrossBD = other.neighbours[(j + 1) % 3];
    const int acrossDC = other.neighbours[(j + 2) % 3];
    t = { { a, b, d }, { acrossBD, u, acrossAB } };
    other = { { a, d, c }, { acrossDC, acrossCA, triangle } };
    const auto repoint = [this](int neighbour, int from, int to) {
        if (neighbour < 0)
            return;
        for (int &n : m_triangles[neighbour].neighbours) {
            if (n == from)
                n = to;
        }
    };
    repoint(acrossBD, u, triangle);
    repoint(acrossCA, triangle, u);
}

QPlaneTriangulation::Shares QPlaneTriangulation::sharesAt(QPointF place) const
{
    if (m_points.isEmpty())
        return {};
    if (m_triangles.empty())
        return sharesOnLine(place);
    const int triangle = locate(place);
    return triangle < 0 ? sharesOnHull(place) : sharesInside(triangle, place);
}

// A walk toward place, across each edge that place lies beyond; -1 once it leaves the hull. A
// walk that does not arrive (rounding, next to a corner) gives way to a search of every
// triangle.
int QPlaneTriangulation::locate(QPointF place) const
{
    int t = qBound(0, m_lastTriangle, int(m_triangles.size()) - 1);
    for (qsizetype steps = 0; steps <= qsizetype(m_triangles.size()); ++steps) {
        const Triangle &triangle = m_triangles[t];
        int next = t;
        for (int side = 0; side < 3 && next == t; ++side) {
            const QPointF from = m_points.at(triangle.corners[(side + 1) % 3]);
            const QPointF to = m_points.at(triangle.corners[(side + 2) % 3]);
            if (orientation(from, to, place) < 0)
                next = triangle.neighbours[side];
        }
        if (next < 0)
            return -1;
        if (next == t) {
            m_lastTriangle = t;
            return t;
        }
        t = next;
    }
    for (t = 0; t < int(m_triangles.size()); ++t) {
        const auto &corners = m_triangles[t].corners;
        bool inside = true;
        for (int side = 0; side < 3 && inside; ++side) {
            inside = orientation(m_points.at(corners[(side + 1) % 3]),
                                 m_points.at(corners[(side + 2) % 3]), place)
                >= 0;
        }
        if (inside) {
            m_lastTriangle = t;
            return t;
        }
    }
    return -1;
}

QPlaneTriangulation::Shares QPlaneTriangulation::sharesInside(int triangle, QPointF place) const
{
    const auto &corners = m_triangles[triangle].corners;
    qreal weights[3];
    for (int i = 0; i < 3; ++i) {
        // Exactly: QPointF's == is fuzzy.
        if (m_points.at(corners[i]).x() == place.x() && m_points.at(corners[i]).y() == place.y())
            return { { { { corners[i], 1 } } }, 1 };
        weights[i] = orientation(m_points.at(corners[(i + 1) % 3]),
                                 m_points.at(corners[(i + 2) % 3]), place);
    }
    for (int i = 0; i < 3; ++i) {
        if (weights[i] <= 0)
            return sharesOnSegment(corners[(i + 1) % 3], corners[(i + 2) % 3], place);
    }
    const qreal sum = weights[0] + weights[1] + weights[2];
    Shares shares;
    for (int i = 0; i < 3; ++i)
        shares.shares[shares.count++] = { corners[i], weights[i] / sum };
    return shares;
}

// The nearest place on the hull: on the first of the nearest edges in the hull's order.
QPlaneTriangulation::Shares QPlaneTriangulation::sharesOnHull(QPointF place) const
{
    qsizetype nearest = 0;
    qreal nearestDistance = qInf();
    const qsizetype size = qsizetype(m_hull.size());
    for (qsizetype i = 0; i < size; ++i) {
        const QPointF from = m_points.at(m_hull[i]);
        const QPointF edge = m_points.at(m_hull[(i + 1) % size]) - from;
        const qreal progress = qBound(0.0, dot(place - from, edge) / dot(edge, edge), 1.0);
        const QPointF offset = place - (from + progress * edge);
        // Far from the hull a squared distance would overflow.
        const qreal distance = std::hypot(offset.x(), offset.y());
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    return sharesOnSegment(m_hull[nearest], m_hull[(nearest + 1) % size], place);
}

// The weights of BlendSpaceNode along the line, at the place's projection onto it.
QPlaneTriangulation::Shares QPlaneTriangulation::sharesOnLine(QPointF place) const
{
    if (m_hull.size() == 1)
        return { { { { m_hull.front(), 1 } } }, 1 };
    const qreal progress = lineProgress(place);
    if (!(progress > m_lineProgress.front()))
        return { { { { m_hull.front(), 1 } } }, 1 };
    if (progress >= m_lineProgress.back())
        return { { { { m_hull.back(), 1 } } }, 1 };
    const auto above = std::upper_bound(m_lineProgress.cbegin(), m_lineProgress.cend(), progress);
    const auto below = std::prev(above);
    const qreal t = (progress - *below) / (*above - *below);
    const int low = m_hull[below - m_lineProgress.cbegin()];
    const int high = m_hull[above - m_lineProgress.cbegin()];
    if (t <= 0)
        return { { { { low, 1 } } }, 1 };
    if (t >= 1)
        return { { { { high, 1 } } }, 1 };
    return { { { { low, 1 - t }, { high, t } } }, 2 };
}

// Where place projects onto the line of every point: along a line parallel to an axis that
// coordinate itself, so that the weights have the bits of BlendSpaceNode's.
qreal QPlaneTriangulation::lineProgress(QPointF place) const
{
    const QPointF first = m_points.at(m_hull.front());
    const QPointF line = m_points.at(m_hull.back()) - first;
    if (line.y() == 0)
        return place.x();
    if (line.x() == 0)
        return place.y();
    return dot(place - first, line);
}

// The ends of one edge, by the projection of place onto it.
QPlaneTriangulation::Shares QPlaneTriangulation::sharesOnSegment(int from, int to,
                                                                 QPointF place) const
{
    const QPointF start = m_points.at(from);
    const QPointF edge = m_points.at(to) - start;
    const qreal t = dot(place - start, edge) / dot(edge, edge);
    if (t <= 0)
        return { { { { from, 1 } } }, 1 };
    if (t >= 1)
        return { { { { to, 1 } } }, 1 };
    return { { { { from, 1 - t }, { to, t } } }, 2 };
}

QList<std::array<int, 3>> QPlaneTriangulation::triangles() const
{
    QList<std::array<int, 3>> triangles;
    triangles.reserve(qsizetype(m_triangles.size()));
    for (const Triangle &triangle : m_triangles)
        triangles.append(triangle.corners);
    return triangles;
}
