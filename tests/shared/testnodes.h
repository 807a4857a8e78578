// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef TESTNODES_H
#define TESTNODES_H

#include <qblendtreenode.h>

#include <QtCore/qdebug.h>
#include <QtCore/qobject.h>
#include <QtCore/qstringlist.h>

#include <cstring>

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

// The same properties with the same values, reals bit for bit; failure says what differs.
inline bool sameBits(const FrameData &actual, const FrameData &expected, QString *failure)
{
    if (actual.size() != expected.size()) {
        *failure = QStringLiteral("%1 entries, not %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        bool same = value.metaType() == it.value().metaType();
        if (same && value.metaType().id() == QMetaType::Double) {
            const double a = value.toDouble();
            const double b = it.value().toDouble();
            same = std::memcmp(&a, &b, sizeof a) == 0;
        } else if (same) {
            same = value == it.value();
        }
        if (!same) {
            *failure
                = QStringLiteral("%1 is %2, not %3")
                      .arg(it.key().name(), QDebug::toString(value), QDebug::toString(it.value()));
            return false;
        }
    }
    return true;
}

#endif // TESTNODES_H
