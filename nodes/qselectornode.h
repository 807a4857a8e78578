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
    QML_NAMED_ELEMENT(SelectorNode)

public:
    explicit QSelectorNode(QObject *parent = nullptr);

    QQmlListProperty<QBlendTreeNode> sources();

    int currentIndex() const;
    void setCurrentIndex(int index);

    qreal crossfadeDuration() const;
    void setCrossfadeDuration(qreal duration);

    QList<qreal> weights() const;
    bool fading() const;

Q_SIGNALS:
    void sourcesChanged();
    void currentIndexChanged();
    void crossfadeDurationChanged();
    void weightsChanged();
    void fadingChanged();

protected:
    void classBegin() override;
    void componentComplete() override;
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;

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

    Source enter(QBlendTreeNode *node);
    void leave(const Source &source);
    void sourcesEdited();
    void settle();

    int goal(qsizetype index) const;
    bool retarget(bool editingSources);
    bool switched();
    void advance(int milliseconds);
    bool updateWeights();
    void recompute();
    void checkIndex();
    void setFading(bool fading);

    QList<Source> m_sources;
    QList<qreal> m_weights;
    // Sources just taken out of the list, with their progress: a list assigned anew is
    // cleared and refilled, and a source that comes back within the same pass keeps its weight.
    QList<std::pair<QPointer<QBlendTreeNode>, int>> m_departed;
    QNodeClock *m_clock = nullptr;
    int m_currentIndex = 0;
    qreal m_crossfadeDuration = 0;
    // The progress of a full weight: the duration in whole milliseconds, or 1 without a crossfade.
    int m_span = 1;
    bool m_fading = false;
    bool m_complete = true;
    bool m_settlePending = false;
    bool m_indexOutside = false;
};

#endif // QSELECTORNODE_H
