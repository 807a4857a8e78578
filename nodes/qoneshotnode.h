// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QONESHOTNODE_H
#define QONESHOTNODE_H

#include "qblendtreenode.h"
#include "qpropertymask.h"
#include "qtimelineanimationnode.h"

// Declares a blend tree node that lays a single run of a timeline animation over a base input,
// with fades in and out, an optional mask and an additive mode. Configuration goes through the
// property setters, while playback is driven by fire() and abort(). Both active and weight are
// read-only to QML, which follows them through their notify signals. The overridden protected
// methods tie the node to its inputs, and the private state holds the position in the shot apart
// from the progress of its fade.
class QNodeClock;
class QPoseNode;

class MORVANE_EXPORT QOneShotNode : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(QBlendTreeNode *base READ base WRITE setBase NOTIFY baseChanged FINAL)
    Q_PROPERTY(QTimelineAnimationNode *shot READ shot WRITE setShot NOTIFY shotChanged FINAL)
    Q_PROPERTY(qreal fadeIn READ fadeIn WRITE setFadeIn NOTIFY fadeInChanged FINAL)
    Q_PROPERTY(qreal fadeOut READ fadeOut WRITE setFadeOut NOTIFY fadeOutChanged FINAL)
    Q_PROPERTY(QPropertyMask *mask READ mask WRITE setMask NOTIFY maskChanged FINAL)
    Q_PROPERTY(bool additive READ isAdditive WRITE setAdditive NOTIFY additiveChanged FINAL)
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(qreal weight READ weight NOTIFY weightChanged FINAL)
    QML_NAMED_ELEMENT(OneShotNode)

public:
    explicit QOneShotNode(QObject *parent = nullptr);
    ~QOneShotNode() override;

    QBlendTreeNode *base() const;
    void setBase(QBlendTreeNode *base);

    QTimelineAnimationNode *shot() const;
    void setShot(QTimelineAnimationNode *shot);

    qreal fadeIn() const;
    void setFadeIn(qreal milliseconds);

    qreal fadeOut() const;
    void setFadeOut(qreal milliseconds);

    QPropertyMask *mask() const;
    // One mask may serve several nodes, so its edits arrive through its changed() signal. After a
    // target is destroyed, that signal comes later, from the event loop.
    void setMask(QPropertyMask *mask);

    bool isAdditive() const;
    void setAdditive(bool additive);

    qreal speed() const;
    void setSpeed(qreal speed);

    bool isActive() const;
    qreal weight() const;

    Q_INVOKABLE void fire();
    Q_INVOKABLE void abort();

Q_SIGNALS:
    void baseChanged();
    void shotChanged();
    void fadeInChanged();
    void fadeOutChanged();
    void maskChanged();
    void additiveChanged();
    void speedChanged();
    void activeChanged();
    void weightChanged();
    void started();
    void finished();

protected:
    void inputFrameDataChanged(QBlendTreeNode *input) override;
    void inputDestroyed(QBlendTreeNode *input) override;
    qreal inputShare(const QBlendTreeNode *input) const override;
    void mixPostponed() override;

private:
    void advance(int milliseconds);
    QDrivenSource *shotSource() const;
    bool place();
    qreal envelope() const;
    bool setWeightValue(qreal weight);
    void settle();
    void recompute();

    // A raw pointer does not clear itself when the node it points to is destroyed, so it must be
    // reset by then.
    QBlendTreeNode *m_base = nullptr;
    // Held as the base type, so returning it from shot() takes a downcast.
    QBlendTreeNode *m_shot = nullptr; // only ever a TimelineAnimationNode
    QPropertyMask *m_mask = nullptr;
    // Dropping a connection handle does not disconnect it, so each must be disconnected before the
    // list is cleared.
    QList<QMetaObject::Connection> m_maskConnections;
    QNodeClock *m_clock = nullptr;
    // The shot's pose at its animation's from, the reference of an additive shot.
    QPoseNode *m_reference = nullptr;
    // With the default of 0, elapsed time divided by the fade's length would be 0 / 0, which is
    // NaN, so a zero fade needs its own case.
    qreal m_fadeIn = 0;
    qreal m_fadeOut = 0;
    qreal m_speed = 1;
    // Where the shot stands in its animation's time, in milliseconds from its start.
    qreal m_time = 0;
    // The weight when the shot was fired or aborted, and the clock's time since then.
    qreal m_weightFrom = 0;
    // Counts the clock's time, whereas m_time is in the animation's, so the two are not
    // interchangeable. A shot aborted at weight 0.4 has 0.4 in m_weightFrom, the value its fade
    // starts from.
    qreal m_sinceChange = 0;
    qreal m_weight = 0;
    bool m_additive = false;
    bool m_active = false;
    bool m_aborting = false;
    bool m_placing = false;
    bool m_warnedAnimation = false;
};

#endif // QONESHOTNODE_H
