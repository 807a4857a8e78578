// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDSPACENODE_H
#define QBLENDSPACENODE_H

#include "qblendtreenode.h"

#include <QtCore/qlist.h>
#include <QtCore/qpointer.h>
#include <QtCore/qset.h>
#include <QtQml/qqmllist.h>

class QNodeClock;
class QTimelineAnimationNode;

class MORVANE_EXPORT QBlendSpaceNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QBlendTreeNode> sources READ sources NOTIFY sourcesChanged FINAL)
    Q_PROPERTY(QList<qreal> positions READ positions WRITE setPositions NOTIFY positionsChanged FINAL)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(QList<qreal> weights READ weights NOTIFY weightsChanged FINAL)
    Q_PROPERTY(bool synchronizing READ isSynchronizing WRITE setSynchronizing NOTIFY synchronizingChanged FINAL)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged FINAL)
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged FINAL)
    QML_NAMED_ELEMENT(BlendSpaceNode)

public:
    explicit QBlendSpaceNode(QObject *parent = nullptr);

    QQmlListProperty<QBlendTreeNode> sources();
    QList<QBlendTreeNode *> sourceList() const;
    // Replaces every source at once; refused whole, with a warning, when one would make a cycle.
    bool setSourceList(const QList<QBlendTreeNode *> &sources);

    QList<qreal> positions() const;
    void setPositions(const QList<qreal> &positions);

    qreal value() const;
    void setValue(qreal value);

    QList<qreal> weights() const;

    bool isSynchronizing() const;
    void setSynchronizing(bool synchronizing);

    bool isRunning() const;
    void setRunning(bool running);

    qreal phase() const;
    void setPhase(qreal phase);

Q_SIGNALS:
    void sourcesChanged();
    void positionsChanged();
    void valueChanged();
    void weightsChanged();
    void synchronizingChanged();
    void runningChanged();
    void phaseChanged();

protected:
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;

private:
    // A usable entry of the lists: index into sources and positions.
    struct Point
    {
        qreal position;
        qsizetype index;
        QBlendTreeNode *source;
        QTimelineAnimationNode *leaf;
    };
    // The points in the frame data, as indices into m_points: second is -1 when first is taken
    // whole, first is -1 when there is no point.
    struct Mix
    {
        qsizetype first = -1;
        qsizetype second = -1;
        qreal weight = 0;
    };

    static void appendSource(QQmlListProperty<QBlendTreeNode> *list, QBlendTreeNode *source);
    static qsizetype sourceCount(QQmlListProperty<QBlendTreeNode> *list);
    static QBlendTreeNode *sourceAt(QQmlListProperty<QBlendTreeNode> *list, qsizetype index);
    static void clearSources(QQmlListProperty<QBlendTreeNode> *list);
    static void replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                              QBlendTreeNode *source);
    static void removeLastSource(QQmlListProperty<QBlendTreeNode> *list);

    bool refusesSource(const QBlendTreeNode *source, qsizetype index) const;
    void applySources(const QList<QBlendTreeNode *> &sources);
    void rebuildPoints();
    void checkLengths();
    Mix mixAt(qreal value) const;
    qreal share(const Mix &mix, int slot) const;
    void recompute(bool driveLeaves);
    bool driveLeaves(const Mix &mix);
    void driveLeaf(QTimelineAnimationNode *leaf, qsizetype index);
    bool updateWeights(const Mix &mix);
    qreal cycleLength() const;
    void adoptPhase();
    void movePhase(qreal phase);
    void advance(int milliseconds);
    void updateClock();

    QList<QBlendTreeNode *> m_sources;
    QList<qreal> m_positions;
    QList<qreal> m_weights;
    QList<Point> m_points;
    Mix m_mix;
    QBlendTreeNode *m_mixed[2] = { nullptr, nullptr };
    qreal m_value = 0;
    qreal m_phase = 0;
    bool m_synchronizing = false;
    bool m_running = false;
    bool m_driving = false;
    bool m_pointsRebuilt = false;
    bool m_lengthCheckPending = false;
    QNodeClock *m_clock = nullptr;
    QSet<const QObject *> m_warnedLeaves;

    // The engine assigns a list as a clear and appends through one read of the property, so
    // each read hands out its own token: a refused append refuses the rest of its assignment.
    quintptr m_listToken = 0;
    quintptr m_assignmentToken = 0;
    quintptr m_refusedToken = 0;
    QList<QPointer<QBlendTreeNode>> m_sourcesBeforeAssignment;
};

#endif // QBLENDSPACENODE_H
