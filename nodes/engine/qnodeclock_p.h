// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QNODECLOCK_P_H
#define QNODECLOCK_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qabstractanimation.h>

#include <functional>

// The clock of a node that moves by itself (a crossfade, a phase): an animation without end
// that hands each tick's step in milliseconds to the node, so that whatever drives Qt's
// animations (the render loop, a test's stepping driver) drives the node too. A restart
// begins again at 0, and steps of no time are not handed on. The tick may destroy the node,
// and with it the clock.
class QNodeClock : public QAbstractAnimation
{
public:
    QNodeClock(QObject *node, std::function<void(int)> tick,
               std::function<void(bool)> runningChanged = {});

    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int time) override;
    void updateState(State newState, State oldState) override;

private:
    std::function<void(int)> m_tick;
    std::function<void(bool)> m_runningChanged;
    int m_time = 0;
};

#endif // QNODECLOCK_P_H
