// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qkeyframeevaluator_p.h"

#include <QtCore/private/qvariantanimation_p.h>
#include <QtQml/qqmlprivate.h>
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
        m_stale = true;
    };
    connect(group, &QQuickKeyframeGroup::targetChanged, this, forgetType);
    connect(group, &QQuickKeyframeGroup::propertyChanged, this, forgetType);
    connect(group, &QQuickKeyframeGroup::keyframeSourceChanged, this, [this] { m_stale = true; });
    // Another group may come to live at the address; its keyframes are not watched.
    connect(group, &QObject::destroyed, this, [this] { m_groupDestroyed = true; });
}

QVariant QKeyframeEvaluator::evaluate(qreal frame)
{
    if (m_groupDestroyed)
        return m_group->evaluate(frame);
    if (m_stale || !keyframesUnchanged())
        rebuild();
    // The group's own scan: the first keyframe at or after the frame ends the segment.
    const qsizetype count = m_keyframes.size();
    qsizetype next = 0;
    while (next < count && !qFuzzyCompare(frame, m_keyframes.at(next).frame)
           && !(frame < m_keyframes.at(next).frame))
        ++next;
    if (next == 0)
        return m_group->evaluate(frame);
    if (next == count)
        return m_keyframes.constLast().value;
    const Keyframe &before = m_keyframes.at(next - 1);
    const Keyframe &after = m_keyframes.at(next);
    const qreal progress
        = after.easing.valueForProgress((frame - before.frame) / (after.frame - before.frame));
    // Looked up each time: an interpolator may be registered for the type at any moment.
    const QVariantAnimation::Interpolator interpolator
        = QVariantAnimationPrivate::getInterpolator(m_userType);
    if (!interpolator)
        return progress < 1.0 ? before.converted : after.converted;
    return interpolator(before.converted.constData(), after.converted.constData(), progress);
}

// Appending a keyframe emits nothing, so the list is compared on every call.
bool QKeyframeEvaluator::keyframesUnchanged()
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
}

namespace {

// A subclass may evaluate otherwise; QML creates keyframes as the element wrapper, which does not.
bool isPlainKeyframe(const QQuickKeyframe *keyframe)
{
    const std::type_info &type = typeid(*keyframe);
    return type == typeid(QQuickKeyframe)
        || type == typeid(QQmlPrivate::QQmlElement<QQuickKeyframe>);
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
        m_keyframes.append(std::move(read));
    }
    std::sort(m_keyframes.begin(), m_keyframes.end(),
              [](const Keyframe &a, const Keyframe &b) { return a.frame < b.frame; });
    const auto tie = std::adjacent_find(
        m_keyframes.cbegin(), m_keyframes.cend(),
        [](const Keyframe &a, const Keyframe &b) { return a.frame == b.frame; });
    return tie == m_keyframes.cend();
}
