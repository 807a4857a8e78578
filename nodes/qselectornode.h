// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QSELECTORNODE_H
#define QSELECTORNODE_H

#include "qblendtreenode.h"

#include <QtCore/qlist.h>
#include <QtCore/qpointer.h>
#include <QtQml/qqmllist.h>
#include <QtQml/qqmlparserstatus.h>

class QNodeClock;

class MORVANE_EXPORT QSelectorNode : public QBlendTreeNode, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQmlListProperty<QBlendTreeNode> sources READ sources NOTIFY sourcesChanged FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged FINAL)
    Q_PROPERTY(qreal crossfadeDuration READ crossfadeDuration WRITE setCrossfadeDuration NOTIFY crossfadeDurationChanged FINAL)
    Q_PROPERTY(QList<qreal> weights READ weights NOTIFY weightsChanged FINAL)
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged FINAL)
    Q_PROPERTY(SwitchMode switchMode READ switchMode WRITE setSwitchMode NOTIFY switchModeChanged FINAL)
    Q_PROPERTY(int pendingIndex READ pendingIndex NOTIFY pendingIndexChanged FINAL)
    Q_PROPERTY(bool syncIncoming READ syncIncoming WRITE setSyncIncoming NOTIFY syncIncomingChanged FINAL)
    QML_NAMED_ELEMENT(SelectorNode)

public:
    enum SwitchMode { Immediate, AtCycleEnd };
    Q_ENUM(SwitchMode)

    explicit QSelectorNode(QObject *parent = nullptr);

    QQmlListProperty<QBlendTreeNode> sources();

    int currentIndex() const;
    void setCurrentIndex(int index);

    qreal crossfadeDuration() const;
    void setCrossfadeDuration(qreal duration);

    QList<qreal> weights() const;
    bool fading() const;

    SwitchMode switchMode() const;
    void setSwitchMode(SwitchMode mode);

    int pendingIndex() const;

    bool syncIncoming() const;
    void setSyncIncoming(bool sync);

Q_SIGNALS:
    void sourcesChanged();
    void currentIndexChanged();
    void crossfadeDurationChanged();
    void weightsChanged();
    void fadingChanged();
    void switchModeChanged();
    void pendingIndexChanged();
    void syncIncomingChanged();

protected:
    void classBegin() override;
    void componentComplete() override;
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputCycleChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;
    qreal inputShare(const QBlendTreeNode *input) const override;

private:
    // One entry of the list. Its weight before normalising is progress / m_span: counted in
    // whole milliseconds of the crossfade, a weight lands exactly on its goal and a switch back
    // retraces the same values.
    struct Source
    {
        QBlendTreeNode *node = nullptr;
        int progress = 0;
    };

    static void appendSource(QQmlListProperty<QBlendTreeNode> *list, QBlendTreeNode *node);
    static qsizetype sourceCount(QQmlListProperty<QBlendTreeNode> *list);
    static QBlendTreeNode *sourceAt(QQmlListProperty<QBlendTreeNode> *list, qsizetype index);
    static void clearSources(QQmlListProperty<QBlendTreeNode> *list);
    static void replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                              QBlendTreeNode *node);
    static void removeLastSource(QQmlListProperty<QBlendTreeNode> *list);

    // A source that just left the list, with the progress of each of its entries.
    struct Departed
    {
        QPointer<QBlendTreeNode> guard;
        QList<int> progress;
    };

    void setEntry(qsizetype index, QBlendTreeNode *node);
    Source enter(QBlendTreeNode *node);
    void leave(const Source &source);
    void sourcesEdited(qsizetype index, bool weighted);
    void settle();

    QBlendTreeNode *currentNode() const;
    bool waitForCycle(int index);
    bool followCycle();
    void setPending(int index);
    void switchTo(int index);
    int goal(qsizetype index) const;
    bool crossfades() const;
    bool retarget();
    bool switched();
    void advance(int milliseconds);
    bool updateWeights();
    bool updateWeight(qsizetype index);
    void recompute();
    void checkIndex();
    void setFading(bool fading);

    QList<Source> m_sources;
    QList<qreal> m_weights;
    // Sources just taken out of the list, with their progress: a list assigned anew is
    // cleared and refilled, and a source that comes back within the same pass keeps its weight.
    QHash<const QBlendTreeNode *, Departed> m_departed;
    QNodeClock *m_clock = nullptr;
    int m_currentIndex = 0;
    int m_pendingIndex = -1;
    // Where the current source stood in its cycle when last seen, while a switch waits.
    qreal m_pendingPhase = 0;
    SwitchMode m_switchMode = Immediate;
    bool m_syncIncoming = false;
    qreal m_crossfadeDuration = 0;
    // The progress of a full weight: the duration in whole milliseconds, or 1 without a crossfade.
    int m_span = 1;
    qint64 m_progressSum = 0;
    bool m_fading = false;
    bool m_complete = true;
    bool m_settlePending = false;
    bool m_indexOutside = false;
    // Set when a source with a weight was destroyed since the last recompute.
    bool m_mixStale = false;
};

#endif // QSELECTORNODE_H
