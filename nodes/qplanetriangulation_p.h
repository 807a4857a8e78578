// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QPLANETRIANGULATION_P_H
#define QPLANETRIANGULATION_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qlist.h>
#include <QtCore/qpoint.h>

#include <array>
#include <vector>

// The Delaunay triangulation of distinct points of the plane, and the weights of the corners
// around a place. Where four or more points lie on one circle, each quadrilateral of them is
// split by the diagonal that ends at its least point, in the order of x, then y: the points on
// one circle fan out from the least of them. The triangles thus depend only on where the
// points are, never on the order in which they are given.
class QPlaneTriangulation
{
public:
    // A point's share at a place: point indexes the list given to build().
    struct Share
    {
        int point;
        qreal weight;
    };
    struct Shares
    {
        std::array<Share, 3> shares;
        int count = 0;
    };

    // The points must be finite and distinct. Each point after the first triangle is joined
    // to the hull's edges it sees, then edges are flipped until all are Delaunay: O(n^2) at
    // worst.
    void build(const QList<QPointF> &points);

    // The points with a share at place, which is finite: inside a triangle its corners by
    // their barycentric coordinates, on an edge its two ends, on a point that point alone;
    // outside the hull the nearest place on the hull stands for it. With every point on one
    // line, the two around the place's projection onto that line. Shares of 0 are left out,
    // and the shares add up to 1. A place inside the hull is found by a walk from the
    // triangle found last.
    Shares sharesAt(QPointF place) const;

    // The triangles, each as three indices into the points, counter-clockwise.
    QList<std::array<int, 3>> triangles() const;

private:
    struct Triangle
    {
        std::array<int, 3> corners;
        // neighbours[i] lies across the edge opposite corners[i], or is -1 on the hull.
        std::array<int, 3> neighbours;
    };

    void buildFan(const std::vector<int> &order, qsizetype apex);
    void addOutside(int point);
    void connectNeighbours();
    void makeDelaunay();
    bool isLegal(int triangle, int side) const;
    void flip(int triangle, int side);
    int locate(QPointF place) const;
    Shares sharesInside(int triangle, QPointF place) const;
    Shares sharesOnHull(QPointF place) const;
    Shares sharesOnLine(QPointF place) const;
    qreal lineProgress(QPointF place) const;
    Shares sharesOnSegment(int from, int to, QPointF place) const;

    QList<QPointF> m_points;
    std::vector<Triangle> m_triangles;
    // The hull's points counter-clockwise, or with every point on one line, the points in
    // their order along it.
    std::vector<int> m_hull;
    std::vector<qreal> m_lineProgress;
    mutable int m_lastTriangle = 0;
};

#endif // QPLANETRIANGULATION_P_H
