// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qnodeclock_p.h"

QNodeClock::QNodeClock(QObject *node, std::function<void(int)> tick,
                       std::function<void(bool)> runningChanged)
    : QAbstractAnimation(node), m_tick(std::move(tick)), m_runningChanged(std::move(runningChanged))
{
}

void QNodeClock::updateCurrentTime(int time)
{
    const int step = time - m_time;
    // Stored before the tick, which may destroy this clock; times 16 and then 40 hand on steps of
    // 16 and 24.
    m_time = time;
    if (step > 0)
        m_tick(step);
}

void QNodeClock::updateState(State newState, State)
{
    m_time = 0;
    // The callback is empty by default, and calling it then would throw; Paused reports false just
    // as Stopped does.
    if (m_runningChanged)
        m_runningChanged(newState == Running);
}
