// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qoneshotnode.h"
#include "qmorvanelogging_p.h"
#include "engine/qdrivensource_p.h"
#include "engine/qnodeclock_p.h"
#include "qpropertymask_p.h"
#include "qtimelineanimationnode.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlinfo.h>

#include <cmath>
#include <limits>

/*!
    \qmltype OneShotNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief Plays a motion once over another, and returns to it: a wave over a walk.

    At rest the node's frame data is exactly that of \l base, and \l shot is not read. \l fire()
    plays the shot: the node moves the shot's \l {TimelineAnimationNode::currentFrame}
    {currentFrame} itself from its animation's \c from to its \c to over the animation's
    \c duration, with the animation's easing, once (its \c loops are ignored; the animation
    itself is to stay stopped), on Qt's animation clock. Meanwhile the shot's \l weight rises
    from where it stands to 1 over \l fadeIn milliseconds, and falls so that it reaches 0 as
    the shot reaches its last frame, over the last \l fadeOut milliseconds; a shot shorter
    than the two fades peaks below 1. The node mixes \l base and \l shot at that weight as a
    BlendAnimationNode with \l mask would, or, when \l additive, adds the shot over the base as
    an AdditiveAnimationNode would, with the shot's pose at its animation's \c from as
    reference.

    Firing again while the shot plays restarts it from its start, the weight going on from
    where it stands. \l abort() fades the shot out from where it stands over \l fadeOut.
    \l active is true from \l fire() until the weight is back at 0; \c started() comes at each
    \l fire(), \c finished() each time the node is back at rest.

    A shot destroyed while it plays ends the play at the next tick of the clock.
*/

/*!
    \qmlproperty BlendTreeNode OneShotNode::base
    What shows when no shot plays. The default is \c null.
*/

/*!
    \qmlproperty TimelineAnimationNode OneShotNode::shot
    The leaf that the node plays once; its \c animation gives the range, the duration and the
    easing. The default is \c null.
*/

/*!
    \qmlproperty real OneShotNode::fadeIn
    The milliseconds that the shot's weight takes to rise from 0 to 1. Zero, a negative number,
    \c NaN and the infinities show the shot at once. The default is \c 0.
*/

/*!
    \qmlproperty real OneShotNode::fadeOut
    The milliseconds over which the shot's weight falls to 0 before its last frame, and after
    \l abort(). Zero, a negative number, \c NaN and the infinities end the shot at once. The
    default is \c 0.
*/

/*!
    \qmlproperty PropertyMask OneShotNode::mask
    The properties on which the shot shows; every other property is the base's. The default is
    \c null, every property.
*/

/*!
    \qmlproperty bool OneShotNode::additive
    Whether the shot is added over the base (relative to its first frame) rather than blended
    over it. The default is \c false.
*/

/*!
    \qmlproperty real OneShotNode::speed
    How fast the shot plays: 2 twice as fast, 0 holds its frame (the shot then stays active
    until \l abort()), a negative value plays it from its end to its start. It may change at
    any moment without a jump in the frame. A \c NaN or an infinity is refused with a warning.
    The default is \c 1.
*/

/*!
    \qmlproperty bool OneShotNode::active
    Read-only: whether a shot plays or fades out.
*/

/*!
    \qmlproperty real OneShotNode::weight
    Read-only: the shot's share in the frame data, 0 at rest.
*/

/*!
    \qmlmethod OneShotNode::fire()
    Plays the shot from its start; while it plays, restarts it, the weight going on from where
    it stands. Without a shot that has an animation, warns and plays nothing.
*/

/*!
    \qmlmethod OneShotNode::abort()
    Fades a playing shot out from where it stands, over \l fadeOut.
*/

/*!
    \qmlsignal OneShotNode::started()
    Emitted at each \l fire(), a refire too.
*/

/*!
    \qmlsignal OneShotNode::finished()
    Emitted each time the node is back at rest, after an \l abort() too.
*/

// The pose of a node at one moment, kept while that node moves on.
class QPoseNode : public QBlendTreeNode
{
public:
    using QBlendTreeNode::QBlendTreeNode;
    void hold(const QBlendTreeNode *node) { copyFrameData(node); }
};

namespace {

using Range = QDrivenSource::Range;

bool rangeOf(const QDrivenSource *shot, Range *range)
{
    return shot && shot->range(range);
}

// As the selector's crossfade: anything but a finite positive number counts as 0.
qreal span(qreal milliseconds)
{
    return std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0;
}

} // namespace

QOneShotNode::QOneShotNode(QObject *parent)
    : QBlendTreeNode(parent),
      m_clock(new QNodeClock(this, [this](int step) { advance(step); })),
      m_reference(new QPoseNode(this))
{
    setMixesOnRead(true);
    connect(this, &QOneShotNode::weightChanged, this, &QOneShotNode::sharesChanged);
    connect(this, &QOneShotNode::additiveChanged, this, &QOneShotNode::sharesChanged);
}

QOneShotNode::~QOneShotNode() = default;

QBlendTreeNode *QOneShotNode::base() const
{
    return m_base;
}

void QOneShotNode::setBase(QBlendTreeNode *base)
{
    if (!replaceInput(m_base, base, QStringLiteral("base")))
        return;
    const QPointer<QOneShotNode> alive(this);
    recompute();
    if (alive)
        Q_EMIT baseChanged();
}

// The shot is played through the engine's interface for sources with a clock of their own.
QDrivenSource *QOneShotNode::shotSource() const
{
    return drivenSourceOf(m_shot);
}

QTimelineAnimationNode *QOneShotNode::shot() const
{
    return static_cast<QTimelineAnimationNode *>(m_shot);
}

void QOneShotNode::setShot(QTimelineAnimationNode *shot)
{
    if (!replaceInput(m_shot, shot, QStringLiteral("shot")))
        return;
    const QPointer<QOneShotNode> alive(this);
    if (m_active)
        recompute();
    if (alive)
        Q_EMIT shotChanged();
}

qreal QOneShotNode::fadeIn() const
{
    return m_fadeIn;
}

void QOneShotNode::setFadeIn(qreal milliseconds)
{
    if (fuzzyCompare(m_fadeIn, milliseconds))
        return;
    m_fadeIn = milliseconds;
    Q_EMIT fadeInChanged();
}

qreal QOneShotNode::fadeOut() const
{
    return m_fadeOut;
}

void QOneShotNode::setFadeOut(qreal milliseconds)
{
    if (fuzzyCompare(m_fadeOut, milliseconds))
        return;
    m_fadeOut = milliseconds;
    Q_EMIT fadeOutChanged();
}

QPropertyMask *QOneShotNode::mask() const
{
    return m_mask;
}

void QOneShotNode::setMask(QPropertyMask *mask)
{
    if (m_mask == mask)
        return;
    m_mask = mask;
    reconnectMask(m_maskConnections, m_mask, this, [this] { recompute(); },
                  [this] {
                      m_mask = nullptr;
                      Q_EMIT maskChanged();
                  });
    const QPointer<QOneShotNode> alive(this);
    if (m_active)
        recompute();
    if (alive)
        Q_EMIT maskChanged();
}

bool QOneShotNode::isAdditive() const
{
    return m_additive;
}

void QOneShotNode::setAdditive(bool additive)
{
    if (m_additive == additive)
        return;
    m_additive = additive;
    const QPointer<QOneShotNode> alive(this);
    if (m_active)
        recompute();
    if (alive)
        Q_EMIT additiveChanged();
}

qreal QOneShotNode::speed() const
{
    return m_speed;
}

void QOneShotNode::setSpeed(qreal speed)
{
    if (replaceFinite(m_speed, speed, "speed"))
        Q_EMIT speedChanged();
}

bool QOneShotNode::isActive() const
{
    return m_active;
}

qreal QOneShotNode::weight() const
{
    return m_weight;
}

void QOneShotNode::fire()
{
    Range animation;
    if (!rangeOf(shotSource(), &animation)) {
        qmlNodeWarning(lcTree, this) << "fire() needs a shot with an animation: nothing plays";
        return;
    }
    if (animation.running && !m_warnedAnimation) {
        m_warnedAnimation = true;
        qmlNodeWarning(lcTiming, this) << "the shot's animation runs while this node plays the shot: the two "
                            "fight over its frame; leave the animation stopped";
    }
    const QPointer<QOneShotNode> alive(this);
    // The reference of an additive shot is its first frame, whichever way it plays.
    m_placing = true;
    shotSource()->moveTo(animation.from);
    if (!alive)
        return;
    m_placing = false;
    m_reference->hold(m_shot);
    m_time = m_speed < 0 ? animation.duration : 0;
    m_weightFrom = m_weight;
    m_sinceChange = 0;
    m_aborting = false;
    const bool wasActive = std::exchange(m_active, true);
    m_clock->start();
    if (!place())
        return;
    const bool weightMoved = setWeightValue(envelope());
    recompute();
    if (alive && weightMoved)
        Q_EMIT weightChanged();
    if (alive && !wasActive)
        Q_EMIT activeChanged();
    if (alive)
        Q_EMIT started();
}

void QOneShotNode::abort()
{
    if (!m_active || m_aborting)
        return;
    m_aborting = true;
    m_weightFrom = m_weight;
    m_sinceChange = 0;
    if (!(span(m_fadeOut) > 0))
        settle();
}

// The shot's frame for its time: its animation's easing over its range.
bool QOneShotNode::place()
{
    Range animation;
    if (!rangeOf(shotSource(), &animation))
        return true;
    const qreal progress = animation.duration > 0 ? m_time / animation.duration : 1;
    QDrivenSource *const shot = shotSource();
    const qreal frame = shot->easedFrame(progress);
    const QPointer<QOneShotNode> alive(this);
    m_placing = true;
    shot->moveTo(frame);
    if (alive)
        m_placing = false;
    return alive;
}

// The shot's weight: rising from where it stood at the last fire(), falling so that it
// reaches 0 on the shot's last frame, or, after abort(), falling from where it stood then.
qreal QOneShotNode::envelope() const
{
    constexpr qreal infinite = std::numeric_limits<qreal>::infinity();
    const qreal fadeOut = span(m_fadeOut);
    if (m_aborting)
        return fadeOut > 0 ? qMax(0.0, m_weightFrom - m_sinceChange / fadeOut) : 0;
    const qreal fadeIn = span(m_fadeIn);
    const qreal rise = fadeIn > 0 ? m_weightFrom + m_sinceChange / fadeIn : 1;
    Range animation;
    const qreal duration = rangeOf(shotSource(), &animation) ? animation.duration : 0;
    const qreal left = m_speed > 0 ? duration - m_time : m_speed < 0 ? m_time : infinite;
    const qreal remaining = m_speed != 0 ? left / qAbs(m_speed) : infinite;
    const qreal fall = fadeOut > 0 ? remaining / fadeOut : remaining > 0 ? 1 : 0;
    return qBound(0.0, qMin(rise, fall), 1.0);
}

bool QOneShotNode::setWeightValue(qreal weight)
{
    if (m_weight == weight)
        return false;
    m_weight = weight;
    return true;
}

// One tick of the clock: the shot moves on by the step at the node's speed, and its weight
// follows; the play ends when the weight is back at 0 on the shot's last frame or after
// abort(), or when the shot is gone.
void QOneShotNode::advance(int milliseconds)
{
    Range animation;
    if (!rangeOf(shotSource(), &animation)) {
        settle();
        return;
    }
    m_sinceChange += milliseconds;
    m_time = qBound<qreal>(0, m_time + milliseconds * m_speed, animation.duration);
    if (!place())
        return;
    const qreal weight = envelope();
    if (weight <= 0) {
        settle();
        return;
    }
    const bool weightMoved = setWeightValue(weight);
    const QPointer<QOneShotNode> alive(this);
    recompute();
    if (alive && weightMoved)
        Q_EMIT weightChanged();
}

// Back at rest: the frame data is the base's again.
void QOneShotNode::settle()
{
    m_clock->stop();
    m_active = false;
    m_aborting = false;
    const bool weightMoved = setWeightValue(0);
    const QPointer<QOneShotNode> alive(this);
    recompute();
    if (alive && weightMoved)
        Q_EMIT weightChanged();
    if (alive)
        Q_EMIT activeChanged();
    if (alive)
        Q_EMIT finished();
}

void QOneShotNode::inputFrameDataChanged(QBlendTreeNode *input)
{
    if (input == m_base || (m_active && input == m_shot && !m_placing))
        recompute();
}

// The destruction of an input recomputes nothing by itself; a shot that dies while it plays
// ends the play at the next tick.
void QOneShotNode::inputDestroyed(QBlendTreeNode *input)
{
    if (m_base == input && replaceInput(m_base, nullptr, QString()))
        Q_EMIT baseChanged();
    if (m_shot == input && replaceInput(m_shot, nullptr, QString()))
        Q_EMIT shotChanged();
}

// As a blend or, with additive, as an additive layer; at rest the base has it all.
qreal QOneShotNode::inputShare(const QBlendTreeNode *input) const
{
    const qreal shot = m_active ? m_weight : 0;
    const qreal base = m_additive ? 1 : 1 - shot;
    return (input == m_base ? base : 0) + (input == m_shot ? shot : 0);
}

void QOneShotNode::mixPostponed()
{
    recompute();
}

void QOneShotNode::recompute()
{
    if (postponesMixing())
        return;
    if (!m_active)
        takeFrameData(m_base);
    else if (m_additive)
        addFrameData(m_base, m_shot, m_reference, m_weight, m_mask);
    else
        mixFrameData(m_base, m_shot, m_weight, m_mask);
    Q_EMIT frameDataChanged();
}
