// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qoutputscheduler_p.h"
#include "qblendtreenode.h"

#include <QtQuick/qquickwindow.h>

QOutputScheduler::QOutputScheduler(QQuickItem *parent) : QQuickItem(parent)
{
}

// The window goes before its next frame: what waits for it is written on a posted event.
QOutputScheduler::~QOutputScheduler()
{
    for (const QPointer<QBlendTreeNode> &node : std::as_const(m_pending)) {
        if (node)
            post(node);
    }
}

void QOutputScheduler::post(QBlendTreeNode *node)
{
    QMetaObject::invokeMethod(
        node, [node] { node->flushOutput(); }, Qt::QueuedConnection);
}

// A node is a QObject, found in the object tree below the item that holds it.
QQuickWindow *QOutputScheduler::windowOf(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (const auto *item = qobject_cast<const QQuickItem *>(object))
            return item->window();
    }
    return nullptr;
}

void QOutputScheduler::schedule(QBlendTreeNode *node)
{
    QQuickWindow *window = windowOf(node);
    if (!window || !window->isExposed()) {
        post(node);
        return;
    }
    QQuickItem *content = window->contentItem();
    auto *scheduler = content->findChild<QOutputScheduler *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scheduler)
        scheduler = new QOutputScheduler(content);
    scheduler->m_pending.append(node);
    scheduler->polish();
}

void QOutputScheduler::updatePolish()
{
    // A write may make a node schedule again (a binding moves a weight): it waits anew.
    const QList<QPointer<QBlendTreeNode>> pending = std::exchange(m_pending, {});
    for (const QPointer<QBlendTreeNode> &node : pending) {
        if (node)
            node->flushOutput();
    }
}
