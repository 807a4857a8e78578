// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef TESTNODES_H
#define TESTNODES_H

#include <qblendtreenode.h>

#include <QtCore/qobject.h>
#include <QtCore/qstringlist.h>

using FrameData = QHash<QQmlProperty, QVariant>;

// A leaf whose table the test sets, as a producer does: replace, then announce.
class TestLeaf : public QBlendTreeNode
{
public:
    using QBlendTreeNode::QBlendTreeNode;

    void publish(const FrameData &frameData)
    {
        m_frameData = frameData;
        Q_EMIT frameDataChanged();
    }
};

// Appends name to log on each emission of signal, so a test can check the order of signals.
template<typename Sender, typename Signal>
void logSignal(QStringList &log, Sender *sender, Signal signal, const QString &name)
{
    QObject::connect(sender, signal, sender, [&log, name] { log.append(name); });
}

#endif // TESTNODES_H
