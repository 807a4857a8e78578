// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef STEPDRIVER_H
#define STEPDRIVER_H

#include <QtCore/qabstractanimation.h>
#include <QtCore/qcoreapplication.h>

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

private:
    qint64 m_elapsed = 0;
};

#endif // STEPDRIVER_H
