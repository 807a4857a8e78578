// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qleafplayback_p.h"
#include "engine/qqtaccess_p.h"
#include "engine/qnodeclock_p.h"

#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>

#include <cmath>
#include <limits>

QLeafPlayback::QLeafPlayback(QObject *leaf, std::function<void(qreal, int, bool)> move)
    : QObject(leaf), m_move(std::move(move)),
      m_clock(new QNodeClock(this, [this](int step) { advance(step); }))
{
}

void QLeafPlayback::setAnimation(QQuickTimelineAnimation *animation)
{
    if (m_animation == animation)
        return;
    if (m_playing)
        handBack();
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_animation = animation;
    if (!m_animation)
        return;
    // The animation's job starts from 0 after started(): a run starts elsewhere from the
    // change of running on.
    m_watches.append(
        connect(m_animation, &QQuickTimelineAnimation::runningChanged, this, [this](bool running) {
            if (running)
                applyCycleOffset();
            update();
        }));
    m_watches.append(connect(m_animation, &QQuickTimelineAnimation::pausedChanged, this,
                             &QLeafPlayback::update));
    update();
}

void QLeafPlayback::setSpeed(qreal speed)
{
    m_speed = speed;
    update();
}

void QLeafPlayback::setCycleOffset(qreal offset)
{
    m_cycleOffset = offset;
}

// The playback takes the animation over while it runs at a speed other than 1; its own pause
// is not the user's.
void QLeafPlayback::update()
{
    if (m_acting)
        return;
    const bool runs = m_animation && m_animation->isRunning();
    if (!runs) {
        m_playing = false;
        m_clock->stop();
        return;
    }
    if (m_speed != 1 && !m_playing && !m_animation->isPaused())
        takeOver();
    else if (m_speed == 1 && m_playing)
        handBack();
}

void QLeafPlayback::takeOver()
{
    const int duration = m_animation->duration();
    m_time = qreal(QQtAccess::currentLoop(m_animation)) * duration + m_animation->currentTime();
    m_playing = true;
    m_acting = true;
    m_animation->pause();
    m_acting = false;
    m_clock->start();
}

void QLeafPlayback::handBack()
{
    m_playing = false;
    m_clock->stop();
    if (!m_animation)
        return;
    m_acting = true;
    m_animation->setCurrentTime(int(std::lround(m_time)));
    m_animation->resume();
    m_acting = false;
}

// The time of the whole run, over all its loops: infinite for an endless animation.
qreal QLeafPlayback::totalTime() const
{
    const int loops = m_animation->loops();
    return loops < 0 ? std::numeric_limits<qreal>::infinity()
                     : qreal(loops) * m_animation->duration();
}

// How far through its range the animation's time stands, over each loop; its easing is the
// leaf's to apply.
qreal QLeafPlayback::progressAt(qreal time) const
{
    const int duration = m_animation->duration();
    const qreal total = totalTime();
    const qreal inLoop = duration <= 0 ? 0 : time >= total ? duration : std::fmod(time, duration);
    return duration > 0 ? inLoop / duration : 1;
}

// One tick: the time moves by the step at the speed; a run with an end ends there (forward,
// the animation finishes as it would have; backward, it stops at its start), and an endless
// one wraps either way.
void QLeafPlayback::advance(int milliseconds)
{
    if (!m_animation) {
        m_playing = false;
        m_clock->stop();
        return;
    }
    const int duration = m_animation->duration();
    const int loops = m_animation->loops();
    const qreal total = totalTime();
    const qreal before = m_time;
    m_time += milliseconds * m_speed;
    // A run with an end stays in its last loop at its end and in its first at its start.
    const auto loopOf = [&](qreal time) {
        if (time >= total)
            return qreal(loops - 1);
        return loops >= 0 && time < 0 ? 0 : std::floor(time / duration);
    };
    const int loopsPassed = duration > 0 ? int(qAbs(loopOf(m_time) - loopOf(before))) : 0;
    bool ended = false;
    if (m_time >= total) {
        m_time = total;
        ended = true;
    } else if (m_time < 0 && (loops >= 0 || duration <= 0)) {
        m_time = 0;
        ended = true;
    } else if (m_time < 0) {
        m_time = std::fmod(m_time, qreal(duration)) + duration;
    }
    const QPointer<QLeafPlayback> alive(this);
    m_move(progressAt(m_time), loopsPassed, m_speed < 0);
    if (!alive || !ended || !m_animation)
        return;
    m_playing = false;
    m_clock->stop();
    m_acting = true;
    if (m_time > 0)
        m_animation->setCurrentTime(int(total));
    else
        m_animation->stop();
    if (alive)
        m_acting = false;
}

// Each run of the animation starts the cycle offset into its cycle.
void QLeafPlayback::applyCycleOffset()
{
    if (m_cycleOffset == 0 || !m_animation)
        return;
    const int start = int(std::lround(m_cycleOffset * m_animation->duration()));
    if (m_playing)
        m_time = start;
    m_acting = true;
    m_animation->setCurrentTime(start);
    m_acting = false;
}
