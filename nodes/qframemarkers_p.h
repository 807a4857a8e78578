// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMEMARKERS_P_H
#define QFRAMEMARKERS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qlist.h>
#include <QtCore/qobject.h>
#include <QtCore/qvarlengtharray.h>
#include <QtQml/qqmllist.h>

#include "engine/qqtaccess_p.h"

#include <optional>

class QFrameMarker;
class QQuickTimelineAnimation;
class QTimelineAnimationNode;

// The markers of one leaf, and the rules by which a move of its frame reaches them. The leaf
// makes it when its list is first read, and asks it about a move only while the list holds a
// marker, so a leaf without markers pays nothing per frame.
class QFrameMarkers
{
public:
    // How the frame came to where it lands.
    struct Travel
    {
        enum Kind { Seek, Start, Play };
        Kind kind = Seek;
        int loops = 0; // the loop boundaries passed, for a play
        qreal from = 0; // the animation's range: a loop wraps from its to back to its from
        qreal to = 0;
    };

    explicit QFrameMarkers(QTimelineAnimationNode *leaf);
    ~QFrameMarkers();

    QQmlListProperty<QFrameMarker> list();
    bool isEmpty() const { return m_markers.isEmpty(); }

    // A write of the leaf's currentFrame: play when it comes from a step of the job of the
    // leaf's own running animation, the start when that job writes its first frame.
    Travel travelOf(const QQuickTimelineAnimation *animation);
    // A frame set by a blend space from its phase: play over loops wraps, a seek for loops < 0.
    // A move that a clock played: over loops wraps of the cycle, from its end toward its start
    // when backward; a seek for loops < 0.
    static Travel driven(const QQuickTimelineAnimation *animation, int loops, bool backward);
    // While set, every write is a seek: the leaf takes over a running animation.
    void setSeeking(bool seeking) { m_seeking = seeking; }
    // A new move or another animation: what an earlier move has not emitted yet is dropped.
    void interrupt() { ++m_moves; }
    quint64 moves() const { return m_moves; }

    // Emits the markers that the move from one frame to another passed, in the order of travel.
    void reach(qreal from, qreal landing, const Travel &travel, qreal threshold, quint64 move);
    // A move that a space drove waits until the space has mixed the frame.
    void hold(qreal from, qreal landing, const Travel &travel, quint64 move);
    void reachHeld(qreal threshold);

private:
    static void append(QQmlListProperty<QFrameMarker> *list, QFrameMarker *marker);
    static qsizetype count(QQmlListProperty<QFrameMarker> *list);
    static QFrameMarker *at(QQmlListProperty<QFrameMarker> *list, qsizetype index);
    static void clear(QQmlListProperty<QFrameMarker> *list);
    static void replace(QQmlListProperty<QFrameMarker> *list, qsizetype index,
                        QFrameMarker *marker);
    static void removeLast(QQmlListProperty<QFrameMarker> *list);

    void insert(qsizetype index, QFrameMarker *marker);
    void release(qsizetype index);
    void remove(QFrameMarker *marker);
    void edited();
    void record(const QQtAccess::JobState &job);
    using Due = QVarLengthArray<QFrameMarker *, 8>;
    void collect(qreal from, qreal to, bool withStart, Due &due) const;

    struct Held
    {
        qreal from;
        qreal landing;
        Travel travel;
        quint64 move;
    };

    QTimelineAnimationNode *m_leaf;
    QList<QFrameMarker *> m_markers;
    QList<QMetaObject::Connection> m_watches;
    // The job of the leaf's animation as the last write found it.
    const void *m_job = nullptr;
    int m_jobTime = 0;
    int m_jobLoop = 0;
    quint64 m_moves = 0;
    std::optional<Held> m_held;
    bool m_seeking = false;
};

#endif // QFRAMEMARKERS_P_H
