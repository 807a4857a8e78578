// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QDRIVENSOURCE_P_H
#define QDRIVENSOURCE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qobject.h>

#include <functional>

class QFrameMarker;

// A node that plays a cycle of frames on a clock of its own, as a leaf plays its animation's
// range. A node that keeps its sources in step (a blend space) drives them through this,
// whatever their class; a node that is not such a source gives none.
class QDrivenSource
{
public:
    // Whether there is a cycle to drive (a range of more than one frame), and its length in
    // milliseconds, 0 for none.
    virtual bool hasCycle() const = 0;
    virtual qreal cycleDuration() const = 0;
    // Where the current frame stands in the cycle, from 0 at its start to 1 at its end; outside
    // that for a frame outside the cycle.
    virtual qreal cycleProgress() const = 0;
    // Whether the source's own clock runs: a driver and that clock fight over the frame.
    virtual bool ownClockRuns() const = 0;
    // Moves to phase in the cycle, played over loops wraps of it (a seek for loops < 0). The
    // markers that the play passed wait for reachDrivenMarkers(), which the driver calls once it
    // has mixed the frame.
    virtual void driveCycle(qreal phase, int loops, bool backward) = 0;
    virtual void reachDrivenMarkers() = 0;
    // Calls handler, in context, for each marker the source reaches.
    virtual QMetaObject::Connection
    relayMarkers(QObject *context, std::function<void(QFrameMarker *, qreal)> handler) = 0;

    // For a node that plays the source's range once, on a clock of its own (a one-shot): the
    // range, its length in milliseconds and whether the source's own clock runs (false when
    // there is no range to play); the frame that the source's easing gives at progress through
    // the range; and a move to a frame, as an assignment of the frame.
    struct Range
    {
        qreal from = 0;
        qreal to = 0;
        int duration = 0;
        bool running = false;
    };
    virtual bool range(Range *range) const = 0;
    virtual qreal easedFrame(qreal progress) const = 0;
    virtual void moveTo(qreal frame) = 0;

protected:
    ~QDrivenSource() = default;
};

#endif // QDRIVENSOURCE_P_H
