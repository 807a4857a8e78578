// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qkeyframeevaluator_p.h"

#include "engine/qqtaccess_p.h"
#include "qblendvalues_p.h"

#include <QtGui/qcolor.h>
#include <QtGui/qguiapplication.h>
#include <QtGui/qvector2d.h>
#include <QtGui/qvector3d.h>
#include <QtGui/qvector4d.h>
#include <QtQml/qqmlproperty.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

QKeyframeEvaluator::QKeyframeEvaluator(QQuickKeyframeGroup *group)
    : m_group(group), m_list(group->keyframes())
{
    // The group finds the property's type again whenever its target or property is set, and
    // only then.
    const auto forgetType = [this] {
        m_userType = -1;
        m_interpolator = nullptr;
        m_stale = true;
    };
    connect(group, &QQuickKeyframeGroup::targetChanged, this, forgetType);
    connect(group, &QQuickKeyframeGroup::propertyChanged, this, forgetType);
    connect(group, &QQuickKeyframeGroup::keyframeSourceChanged, this, [this] { m_stale = true; });
    // Another group may come to live at the address; its keyframes are not watched.
    connect(group, &QObject::destroyed, this, [this] { m_groupDestroyed = true; });
}

namespace {

// Qt Gui's colour interpolator, which Qt's headers do not show, on the channels it reads.
QColor interpolated(const QKeyframeEvaluator::Channels &from,
                    const QKeyframeEvaluator::Channels &to, qreal progress)
{
    return QColor(qBound(0, QQtAccess::interpolated(from[0], to[0], progress), 255),
                  qBound(0, QQtAccess::interpolated(from[1], to[1], progress), 255),
                  qBound(0, QQtAccess::interpolated(from[2], to[2], progress), 255),
                  qBound(0, QQtAccess::interpolated(from[3], to[3], progress), 255));
}

template<typename T>
void storeInterpolated(QVariant *value, const QVariant &from, const QVariant &to, qreal progress)
{
    storeValue(*value, QQtAccess::interpolated(from.data_ptr().get<T>(), to.data_ptr().get<T>(), progress));
}

} // namespace

// Qt's own interpolator for the type, computed here; false for the types it is not known for.
bool QKeyframeEvaluator::interpolateInto(QVariant *value, const Keyframe &before,
                                         const Keyframe &after, qreal progress)
{
    const QVariant &from = before.converted;
    const QVariant &to = after.converted;
    switch (m_userType) {
    case QMetaType::Double:
        storeInterpolated<double>(value, from, to, progress);
        return true;
    case QMetaType::QColor:
        storeValue(*value, interpolated(before.channels, after.channels, progress));
        return true;
    case QMetaType::QVector2D:
        storeInterpolated<QVector2D>(value, from, to, progress);
        return true;
    case QMetaType::QVector3D:
        storeInterpolated<QVector3D>(value, from, to, progress);
        return true;
    case QMetaType::QVector4D:
        storeInterpolated<QVector4D>(value, from, to, progress);
        return true;
    default:
        return false;
    }
}

QVariantAnimation::Interpolator QKeyframeEvaluator::Interpolators::find(int type)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_found[i].first == type)
            return m_found[i].second;
    }
    const QVariantAnimation::Interpolator interpolator = QQtAccess::interpolator(type);
    if (m_count < int(m_found.size()))
        m_found[m_count++] = { type, interpolator };
    return interpolator;
}

void QKeyframeEvaluator::evaluate(qreal frame, QVariant *value, Interpolators &interpolators)
{
    if (m_groupDestroyed || !QQtAccess::readsInterpolators) {
        *value = m_group->evaluate(frame);
        return;
    }
    if (m_stale || !keyframesUnchanged())
        rebuild();
    // The group's own scan: the first keyframe at or after the frame ends the segment.
    const qsizetype count = m_keyframes.size();
    qsizetype next = 0;
    while (next < count && !qFuzzyCompare(frame, m_keyframes.at(next).frame)
           && !(frame < m_keyframes.at(next).frame))
        ++next;
    if (next == 0) {
        *value = m_group->evaluate(frame);
        return;
    }
    if (next == count) {
        *value = m_keyframes.constLast().value;
        return;
    }
    const Keyframe &before = m_keyframes.at(next - 1);
    const Keyframe &after = m_keyframes.at(next);
    const qreal progress
        = after.easing.valueForProgress((frame - before.frame) / (after.frame - before.frame));
    // Looked up in each pass: an interpolator may be registered for the type between two.
    const QVariantAnimation::Interpolator interpolator = interpolators.find(m_userType);
    if (!interpolator) {
        *value = progress < 1.0 ? before.converted : after.converted;
        return;
    }
    if (interpolator != m_interpolator) {
        m_interpolator = interpolator;
        m_interpolatorIsQts = QQtAccess::isQtsInterpolator(interpolator, m_userType);
    }
    if (!m_interpolatorIsQts || !interpolateInto(value, before, after, progress))
        *value = interpolator(before.converted.constData(), after.converted.constData(), progress);
}

// The list read through its functions, where the group's own list is not readable.
bool QKeyframeEvaluator::listedKeyframesUnchanged()
{
    const qsizetype count = m_list.count(&m_list);
    if (count != m_listed.size())
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (m_list.at(&m_list, i) != m_listed.at(i))
            return false;
    }
    return true;
}

void QKeyframeEvaluator::rebuild()
{
    m_stale = false;
    if (!keyframesUnchanged()) {
        // The group sorted its keyframes by frame when its list changed.
        watchKeyframes();
        m_frameMoved = false;
    }
    if (m_userType == -1) {
        // As the group finds it: a vector's component named by a dotted path counts as a real.
        const QQmlProperty property(m_group->target(), m_group->property());
        m_userType = property.property().metaType().id();
        if (m_userType >= QMetaType::QVector2D && m_userType <= QMetaType::QQuaternion
            && m_group->property().contains(QLatin1Char('.')))
            m_userType = QMetaType::Double;
    }
    if (!readKeyframes())
        m_keyframes.clear();
}

void QKeyframeEvaluator::watchKeyframes()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_keyframeWatches))
        disconnect(watch);
    m_keyframeWatches.clear();
    m_listed.clear();
    const qsizetype count = m_list.count(&m_list);
    for (qsizetype i = 0; i < count; ++i) {
        QQuickKeyframe *keyframe = m_list.at(&m_list, i);
        m_listed.append(keyframe);
        if (!keyframe)
            continue;
        m_keyframeWatches.append(connect(keyframe, &QQuickKeyframe::frameChanged, this, [this] {
            m_frameMoved = true;
            m_stale = true;
        }));
        const auto changed = [this] { m_stale = true; };
        m_keyframeWatches.append(
            connect(keyframe, &QQuickKeyframe::easingCurveChanged, this, changed));
        m_keyframeWatches.append(connect(keyframe, &QQuickKeyframe::valueChanged, this, changed));
    }
    // Read as a list only once the functions showed the same keyframes through it.
    const auto *own = static_cast<const QList<QQuickKeyframe *> *>(m_list.data);
    // Qt 6.4 compares two empty lists' storage with memcmp, where one of them may be null.
    m_groupList = own && own->size() == m_listed.size() && (own->isEmpty() || *own == m_listed)
        ? own
        : nullptr;
    if (m_groupList)
        m_listed = *own;
}

namespace {

// A subclass may evaluate otherwise; QML creates keyframes as the element wrapper, which does not.
bool isPlainKeyframe(const QQuickKeyframe *keyframe)
{
    return QQtAccess::isPlainType<QQuickKeyframe>(typeid(*keyframe));
}

} // namespace

// The keyframes sorted and converted, or false where the group must be asked.
bool QKeyframeEvaluator::readKeyframes()
{
    const QMetaType type(m_userType);
    if (m_frameMoved || !type.isValid() || !m_group->keyframeSource().isEmpty()
        || !m_group->keyframeData().isEmpty())
        return false;
    m_keyframes.clear();
    m_keyframes.reserve(m_listed.size());
    for (QQuickKeyframe *keyframe : std::as_const(m_listed)) {
        if (!keyframe || !isPlainKeyframe(keyframe) || std::isnan(keyframe->frame()))
            return false;
        Keyframe read { keyframe->frame(), keyframe->easing(), keyframe->value(), {} };
        read.converted = read.value;
        read.converted.convert(type);
        if (m_userType == QMetaType::QColor) {
            const QColor color = read.converted.data_ptr().get<QColor>();
            read.channels = { color.red(), color.green(), color.blue(), color.alpha() };
        }
        m_keyframes.append(std::move(read));
    }
    std::sort(m_keyframes.begin(), m_keyframes.end(),
              [](const Keyframe &a, const Keyframe &b) { return a.frame < b.frame; });
    const auto tie = std::adjacent_find(
        m_keyframes.cbegin(), m_keyframes.cend(),
        [](const Keyframe &a, const Keyframe &b) { return a.frame == b.frame; });
    return tie == m_keyframes.cend();
}
