// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QOUTPUTSCHEDULER_P_H
#define QOUTPUTSCHEDULER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qlist.h>
#include <QtCore/qpointer.h>
#include <QtQuick/qquickitem.h>

class QBlendTreeNode;

// Where a node that writes once per frame waits for the frame. In a window it is an item of
// no size and no content under the window's content item: items are polished after the frame's
// animations advanced and before the frame is synchronised, and an item polished again during
// the polish pass (a positioner or a layout that a written value moved) is polished in the
// same pass, so the frame shows this frame's values. A node in no window, or in one that is
// not exposed, writes on a posted event.
class QOutputScheduler : public QQuickItem
{
    Q_OBJECT

public:
    static void schedule(QBlendTreeNode *node);

protected:
    void updatePolish() override;

private:
    explicit QOutputScheduler(QQuickItem *parent);
    ~QOutputScheduler() override;
    static QQuickWindow *windowOf(const QObject *object);
    static void post(QBlendTreeNode *node);

    QList<QPointer<QBlendTreeNode>> m_pending;
};

#endif // QOUTPUTSCHEDULER_P_H
