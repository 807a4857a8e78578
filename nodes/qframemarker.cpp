// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qframemarker.h"
#include "engine/qnodeaccess_p.h"
#include "engine/qqtaccess_p.h"
#include "qframemarkers_p.h"
#include "qtimelineanimationnode.h"

#include <QtCore/qpointer.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>

#include <algorithm>

/*!
    \qmltype FrameMarker
    \inqmlmodule Morvane
    \brief A frame of a TimelineAnimationNode at which something happens: a footstep, a hit.

    Markers are declared inside a TimelineAnimationNode, which holds them in its
    \l {TimelineAnimationNode::markers}{markers} list. While the node plays, each marker
    whose \l frame the frame passes emits \l reached() once, with the node's
    \l {BlendTreeNode::effectiveWeight}{effective weight}, and the node then emits
    \l {TimelineAnimationNode::markerReached()}{markerReached()} for it. A seek reaches no
    marker. The rules are those of TimelineAnimationNode::markers.
*/

/*!
    \qmlproperty real FrameMarker::frame

    The frame of the marker, in the frames of the node's timeline. A marker whose frame is not
    a finite number is never reached. A change takes effect from the node's next move; changes
    within qFuzzyCompare's tolerance are ignored. The default is \c 0.
*/

/*!
    \qmlproperty string FrameMarker::name

    What the marker stands for, such as \c "step". BlendSpaceNode::mergeMarkers merges the
    markers of one name. The default is an empty string.
*/

/*!
    \qmlproperty bool FrameMarker::enabled

    Whether the marker is reached at all. The default is \c true.
*/

/*!
    \qmlsignal FrameMarker::reached(real weight)

    Emitted when the node's frame passes the marker while the node plays. The \a weight is
    the node's effective weight at that moment, which is above the node's
    \l {TimelineAnimationNode::markerWeightThreshold}{markerWeightThreshold}.
*/

QFrameMarker::QFrameMarker(QObject *parent) : QObject(parent)
{
}

qreal QFrameMarker::frame() const
{
    return m_frame;
}

void QFrameMarker::setFrame(qreal frame)
{
    // As the nodes compare their reals: a step between infinities is a change.
    const bool same
        = qIsFinite(m_frame) && qIsFinite(frame) ? qFuzzyCompare(m_frame, frame) : m_frame == frame;
    if (same)
        return;
    m_frame = frame;
    Q_EMIT frameChanged();
}

QString QFrameMarker::name() const
{
    return m_name;
}

void QFrameMarker::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

bool QFrameMarker::isEnabled() const
{
    return m_enabled;
}

void QFrameMarker::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

QFrameMarkers::QFrameMarkers(QTimelineAnimationNode *leaf) : m_leaf(leaf)
{
}

QFrameMarkers::~QFrameMarkers()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        QObject::disconnect(watch);
}

QQmlListProperty<QFrameMarker> QFrameMarkers::list()
{
    return QQmlListProperty<QFrameMarker>(m_leaf, this, &append, &count, &at, &clear, &replace,
                                          &removeLast);
}

void QFrameMarkers::append(QQmlListProperty<QFrameMarker> *list, QFrameMarker *marker)
{
    auto *self = static_cast<QFrameMarkers *>(list->data);
    self->insert(self->m_markers.size(), marker);
    self->edited();
}

qsizetype QFrameMarkers::count(QQmlListProperty<QFrameMarker> *list)
{
    return static_cast<QFrameMarkers *>(list->data)->m_markers.size();
}

QFrameMarker *QFrameMarkers::at(QQmlListProperty<QFrameMarker> *list, qsizetype index)
{
    return static_cast<QFrameMarkers *>(list->data)->m_markers.value(index);
}

void QFrameMarkers::clear(QQmlListProperty<QFrameMarker> *list)
{
    auto *self = static_cast<QFrameMarkers *>(list->data);
    while (!self->m_markers.isEmpty())
        self->release(self->m_markers.size() - 1);
    self->edited();
}

void QFrameMarkers::replace(QQmlListProperty<QFrameMarker> *list, qsizetype index,
                            QFrameMarker *marker)
{
    auto *self = static_cast<QFrameMarkers *>(list->data);
    if (index < 0 || index >= self->m_markers.size())
        return;
    self->release(index);
    self->insert(index, marker);
    self->edited();
}

void QFrameMarkers::removeLast(QQmlListProperty<QFrameMarker> *list)
{
    auto *self = static_cast<QFrameMarkers *>(list->data);
    if (self->m_markers.isEmpty())
        return;
    self->release(self->m_markers.size() - 1);
    self->edited();
}

// A null entry is kept, so that the list reads back as it was assigned.
void QFrameMarkers::insert(qsizetype index, QFrameMarker *marker)
{
    // Markers added to an empty list take the animation's job from where it stands: the next
    // step plays from there.
    if (m_markers.isEmpty())
        record(QQtAccess::jobState(m_leaf->animation()));
    m_markers.insert(index, marker);
    m_watches.insert(index,
                     marker ? QObject::connect(marker, &QObject::destroyed, m_leaf,
                                               [this, marker] { remove(marker); })
                            : QMetaObject::Connection());
}

void QFrameMarkers::release(qsizetype index)
{
    QObject::disconnect(m_watches.takeAt(index));
    m_markers.removeAt(index);
}

// A marker destroyed while the node emits the markers of a move ends that move.
void QFrameMarkers::remove(QFrameMarker *marker)
{
    for (qsizetype index = m_markers.indexOf(marker); index >= 0; index = m_markers.indexOf(marker))
        release(index);
    interrupt();
    edited();
}

void QFrameMarkers::edited()
{
    Q_EMIT m_leaf->markersChanged();
}

void QFrameMarkers::record(const QQtAccess::JobState &job)
{
    m_job = job.job;
    m_jobTime = job.time;
    m_jobLoop = job.loop;
}

// The job writes the frame from its time: a write while its time stands still is someone
// else's (a script, a binding, an animation that no longer drives this node). A job at time 0 of
// its first loop writes the frame it starts from.
QFrameMarkers::Travel QFrameMarkers::travelOf(const QQuickTimelineAnimation *animation)
{
    Travel travel;
    const QQtAccess::JobState job = QQtAccess::jobState(const_cast<QQuickTimelineAnimation *>(animation));
    if (job.job && job.running && !m_seeking) {
        travel.from = animation->from();
        travel.to = animation->to();
        if (job.time == 0 && job.loop == 0) {
            travel.kind = Travel::Start;
        } else if (job.job == m_job && (job.time < 0 || job.time != m_jobTime)) {
            travel.kind = Travel::Play;
            travel.loops = qMax(0, job.loop - m_jobLoop);
        }
    }
    record(job);
    return travel;
}

QFrameMarkers::Travel QFrameMarkers::driven(const QQuickTimelineAnimation *animation, int loops,
                                            bool backward)
{
    Travel travel;
    if (animation && loops >= 0) {
        travel.kind = Travel::Play;
        travel.loops = loops;
        travel.from = backward ? animation->to() : animation->from();
        travel.to = backward ? animation->from() : animation->to();
    }
    return travel;
}

// The markers from one frame to another in the order of travel: the frame left out (unless
// withStart), the frame reached in. Markers on one frame come in list order.
void QFrameMarkers::collect(qreal from, qreal to, bool withStart, Due &due) const
{
    const qsizetype first = due.size();
    const bool up = to >= from;
    for (QFrameMarker *marker : m_markers) {
        if (!marker || !marker->isEnabled() || !qIsFinite(marker->frame()))
            continue;
        const qreal frame = marker->frame();
        const bool inside = up ? (frame > from || (withStart && frame == from)) && frame <= to
                               : (frame < from || (withStart && frame == from)) && frame >= to;
        if (inside)
            due.append(marker);
    }
    if (due.size() - first < 2)
        return;
    std::stable_sort(due.begin() + first, due.end(),
                     [up](const QFrameMarker *a, const QFrameMarker *b) {
                         return up ? a->frame() < b->frame() : a->frame() > b->frame();
                     });
}

void QFrameMarkers::hold(qreal from, qreal landing, const Travel &travel, quint64 move)
{
    m_held = Held { from, landing, travel, move };
}

// A move since the held one (or another animation, or a destroyed marker) drops it.
void QFrameMarkers::reachHeld(qreal threshold)
{
    if (!m_held)
        return;
    const Held held = *std::exchange(m_held, std::nullopt);
    reach(held.from, held.landing, held.travel, threshold, held.move);
}

void QFrameMarkers::reach(qreal from, qreal landing, const Travel &travel, qreal threshold,
                          quint64 move)
{
    Due due;
    if (travel.kind == Travel::Start) {
        collect(landing, landing, true, due);
    } else if (travel.kind == Travel::Play && travel.loops == 0) {
        collect(from, landing, false, due);
    } else if (travel.kind == Travel::Play) {
        collect(from, travel.to, false, due);
        for (int loop = 1; loop < travel.loops; ++loop)
            collect(travel.from, travel.to, true, due);
        collect(travel.from, landing, true, due);
    }
    if (due.isEmpty())
        return;
    const qreal weight = QNodeAccess::shareOfOutputs(m_leaf);
    if (!(weight > qMax<qreal>(threshold, 0)))
        return;
    // A handler may destroy the node (and this object with it) or a marker, or move the node.
    const QPointer<QTimelineAnimationNode> leaf(m_leaf);
    const QVarLengthArray<QPointer<QFrameMarker>, 8> guarded(due.cbegin(), due.cend());
    for (const QPointer<QFrameMarker> &marker : std::as_const(guarded)) {
        if (!leaf || m_moves != move || !marker)
            return;
        Q_EMIT marker->reached(weight);
        if (!leaf || !marker)
            return;
        Q_EMIT leaf->markerReached(marker, weight);
    }
}
