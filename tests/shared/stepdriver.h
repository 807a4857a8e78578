// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef STEPDRIVER_H
#define STEPDRIVER_H

#include <QtCore/qabstractanimation.h>
#include <QtCore/qcoreapplication.h>
#include <QtCore/qpauseanimation.h>
#include <QtCore/private/qabstractanimation_p.h>

#include <limits>

// Moves every Qt animation in fixed steps, once installed. Animations start from a queued
// call, so each step delivers the pending events first.
class StepDriver : public QAnimationDriver
{
public:
    void step(int milliseconds = 16)
    {
        QCoreApplication::processEvents();
        m_elapsed += milliseconds;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

    // The timer's first tick after it starts moves nothing: an animation that runs from here
    // on keeps it started, so that each later step moves what runs.
    void keepStarted()
    {
        m_keepAlive.setDuration(std::numeric_limits<int>::max());
        m_keepAlive.start();
        step();
    }

    // Drives every animation of the process from here on, in fixed steps and with consistent
    // timing, its timer kept started.
    void takeOver()
    {
        install();
        QUnifiedTimer::instance()->setConsistentTiming(true);
        keepStarted();
    }

private:
    qint64 m_elapsed = 0;
    QPauseAnimation m_keepAlive;
};

#endif // STEPDRIVER_H
