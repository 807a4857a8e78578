// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QLEAFPLAYBACK_P_H
#define QLEAFPLAYBACK_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qobject.h>
#include <QtCore/qpointer.h>

#include <functional>

class QNodeClock;
class QQuickTimelineAnimation;

// A leaf's animation played at another speed, or started elsewhere in its cycle. Qt 6.4's
// TimelineAnimation has no rate of its own: at a speed other than 1 the playback pauses the
// running animation and moves the frame on a clock of its own, from the animation's time, its
// loops and its easing; back at speed 1 it hands the animation its time and resumes it.
class QLeafPlayback : public QObject
{
public:
    // move(progress, loops, backward) shows the point of the animation's run (0 to 1, before
    // its easing) that the playback reached after passing loops wraps of the cycle, backward
    // at a negative speed.
    QLeafPlayback(QObject *leaf, std::function<void(qreal, int, bool)> move);

    void setAnimation(QQuickTimelineAnimation *animation);
    void setSpeed(qreal speed);
    void setCycleOffset(qreal offset);

private:
    void update();
    void takeOver();
    void handBack();
    void advance(int milliseconds);
    qreal totalTime() const;
    // How far into its run (0 to 1) the animation stands at time, before its easing.
    qreal progressAt(qreal time) const;
    void applyCycleOffset();

    std::function<void(qreal, int, bool)> m_move;
    QPointer<QQuickTimelineAnimation> m_animation;
    QList<QMetaObject::Connection> m_watches;
    QNodeClock *m_clock = nullptr;
    qreal m_speed = 1;
    qreal m_cycleOffset = 0;
    // The animation's time over all its loops, in its own milliseconds, while taken over.
    qreal m_time = 0;
    bool m_playing = false;
    bool m_acting = false;
};

#endif // QLEAFPLAYBACK_P_H
