// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QABSTRACTBLENDSPACENODE_H
#define QABSTRACTBLENDSPACENODE_H

#include "qblendtreenode.h"
#include "qframemarker.h"

#include <QtCore/qlist.h>
#include <QtCore/qpointer.h>
#include <QtCore/qset.h>
#include <QtQml/qqmllist.h>

class QNodeClock;
class QDrivenSource;

// What the blend spaces share: the list of sources and its edits, the weights, and the phase
// that keeps the mixed leaves in step. A subclass places the sources (positions, value) and says
// which of them the frame data mixes, at which shares.
class MORVANE_EXPORT QAbstractBlendSpaceNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QBlendTreeNode> sources READ sources NOTIFY sourcesChanged FINAL)
    Q_PROPERTY(QList<qreal> weights READ weights NOTIFY weightsChanged FINAL)
    Q_PROPERTY(bool synchronizing READ isSynchronizing WRITE setSynchronizing NOTIFY
                   synchronizingChanged FINAL)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged FINAL)
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(qreal cycleOffset READ cycleOffset WRITE setCycleOffset NOTIFY cycleOffsetChanged FINAL)
    Q_PROPERTY(bool mergeMarkers READ mergesMarkers WRITE setMergeMarkers NOTIFY mergeMarkersChanged FINAL)
    QML_NAMED_ELEMENT(AbstractBlendSpaceNode)
    QML_UNCREATABLE("Interface Class")

public:
    explicit QAbstractBlendSpaceNode(QObject *parent = nullptr);

    QQmlListProperty<QBlendTreeNode> sources();
    QList<QBlendTreeNode *> sourceList() const;
    // Replaces every source at once; refused whole, with a warning, when one would make a cycle.
    bool setSourceList(const QList<QBlendTreeNode *> &sources);

    QList<qreal> weights() const;

    bool isSynchronizing() const;
    void setSynchronizing(bool synchronizing);

    bool isRunning() const;
    void setRunning(bool running);

    qreal phase() const;
    void setPhase(qreal phase);

    qreal speed() const;
    void setSpeed(qreal speed);

    qreal cycleOffset() const;
    void setCycleOffset(qreal offset);

    bool mergesMarkers() const;
    void setMergeMarkers(bool merge);

Q_SIGNALS:
    void sourcesChanged();
    void weightsChanged();
    void synchronizingChanged();
    void runningChanged();
    void phaseChanged();
    void speedChanged();
    void cycleOffsetChanged();
    void mergeMarkersChanged();
    void markerReached(QFrameMarker *marker, qreal weight);

protected:
    // One source in the frame data, at its share of the weights. The frame data is the first
    // entry, then each next one blended into what came before at its blend weight, as a chain
    // of BlendAnimationNodes would mix them.
    struct MixEntry
    {
        qsizetype index = -1;
        qreal share = 0;
        qreal blend = 0;
    };
    static constexpr int MaxMixed = 3;
    struct Mix
    {
        MixEntry entries[MaxMixed];
        int count = 0;
        void append(qsizetype index, qreal share, qreal blend = 0)
        {
            entries[count++] = { index, share, blend };
        }
    };

    // The entries of the mix at the present value, over the present points.
    virtual Mix mixAt() const = 0;
    virtual qsizetype positionCount() const = 0;
    // Told of each entry that becomes or stops being a point, and of the points cleared
    // before a rebuild; pointsEdited() follows each edit, before the node recomputes.
    virtual void insertPoint(qsizetype index);
    virtual void erasePoint(qsizetype index);
    virtual void clearPoints();
    virtual void pointsEdited();

    QBlendTreeNode *sourceAt(qsizetype index) const { return m_sources.at(index); }
    qsizetype sourceCount() const { return m_sources.size(); }
    // Every point anew, after the positions changed.
    void rebuildPoints();
    void recompute(bool driveLeaves);

    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;
    qreal inputShare(const QBlendTreeNode *input) const override;
    bool cyclePhase(qreal *phase) const override;
    void seekCycle(qreal phase) override;
    bool playsCycleBackward() const override { return m_speed < 0; }

private:
    static void appendSource(QQmlListProperty<QBlendTreeNode> *list, QBlendTreeNode *source);
    static qsizetype sourceCount(QQmlListProperty<QBlendTreeNode> *list);
    static QBlendTreeNode *sourceAt(QQmlListProperty<QBlendTreeNode> *list, qsizetype index);
    static void clearSources(QQmlListProperty<QBlendTreeNode> *list);
    static void replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                              QBlendTreeNode *source);
    static void removeLastSource(QQmlListProperty<QBlendTreeNode> *list);

    bool refusesSource(const QBlendTreeNode *source, qsizetype index) const;
    void applySources(const QList<QBlendTreeNode *> &sources);
    void setEntry(qsizetype index, QBlendTreeNode *source);
    void record(QBlendTreeNode *source);
    void unrecord(QBlendTreeNode *source);
    void pointsChanged();
    void sourcesEdited();
    void checkLengths();
    void mixFrameData(const Mix &mix);
    bool driveLeaves(const Mix &mix);
    void driveLeaf(QBlendTreeNode *node, qsizetype index, int loops);
    void reachPlayedMarkers();
    void relayMarker(QFrameMarker *marker, qreal weight);
    void relayMergedMarkers();
    bool updateWeights(const Mix &mix);
    qreal cycleLength() const;
    void adoptPhase();
    void movePhase(qreal phase);
    void advance(int milliseconds);
    void updateClock();

    QList<QBlendTreeNode *> m_sources;
    // Each source's interface for being driven, or null: one entry per source.
    QList<QDrivenSource *> m_leaves;
    QList<qreal> m_weights;
    // Each distinct source is recorded once as an input, with the number of its entries.
    QHash<QBlendTreeNode *, int> m_entries;
    Mix m_mix;
    // The indices of the sources whose weight may not be 0.
    qsizetype m_weighted[MaxMixed] = { -1, -1, -1 };
    QBlendTreeNode *m_mixed[MaxMixed] = { nullptr, nullptr, nullptr };
    qreal m_phase = 0;
    qreal m_speed = 1;
    qreal m_cycleOffset = 0;
    // The loops that the phase wrapped in a step of the clock, for the leaves driven next; -1
    // when the next drive is a seek.
    int m_advanceLoops = -1;
    // The leaves that the clock's step played, whose markers wait for the mix.
    QPointer<QBlendTreeNode> m_played[MaxMixed];
    QHash<const QBlendTreeNode *, QMetaObject::Connection> m_markerRelays;
    // The markers of this animation frame to be merged, at most one per name.
    QList<std::pair<QPointer<QFrameMarker>, qreal>> m_mergedMarkers;
    bool m_mergeMarkers = false;
    bool m_mergePending = false;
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

#endif // QABSTRACTBLENDSPACENODE_H
