// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QKEYFRAMEEVALUATOR_P_H
#define QKEYFRAMEEVALUATOR_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qeasingcurve.h>
#include <QtCore/qvariantanimation.h>
#include <QtCore/qlist.h>
#include <QtCore/qobject.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqmllist.h>

#include <array>

QT_BEGIN_NAMESPACE
    class QQuickKeyframe;
    class QQuickKeyframeGroup;
QT_END_NAMESPACE

// What QQuickKeyframeGroup::evaluate() gives, from the group's keyframes read and converted once.
// A group scans its keyframes, copies an easing curve and converts two values to the
// property's type on every call; the evaluator keeps those results and redoes them when a
// keyframe, the keyframe list or the group's property changes. Wherever its result is not
// known to be the group's own, it asks the group: before the first keyframe (the group mixes
// in the property's original value, which it keeps to itself), while two keyframes share a
// frame (the group's order among them is its sort's), once a keyframe's frame moved (the group
// sorts only when its list changes, so its order may no longer be by frame), for keyframes
// loaded from a source and for keyframe subclasses.
class QKeyframeEvaluator : public QObject
{
public:
    explicit QKeyframeEvaluator(QQuickKeyframeGroup *group);

    // The interpolators registered for the types of one pass over a timeline's groups, each
    // looked up once in the pass: nothing registers one while a leaf samples.
    class Interpolators
    {
    public:
        QVariantAnimation::Interpolator find(int type);

    private:
        std::array<std::pair<int, QVariantAnimation::Interpolator>, 4> m_found {};
        int m_count = 0;
    };

    // Sets value to the value at frame of the group that lives at the address given on
    // construction (once that group is destroyed, another one there is asked), in value's own
    // storage where it can. The group's target must be alive.
    void evaluate(qreal frame, QVariant *value, Interpolators &interpolators);

    using Channels = std::array<int, 4>;

private:
    struct Keyframe
    {
        qreal frame = 0;
        QEasingCurve easing;
        QVariant value;
        QVariant converted; // value converted to the property's type
        Channels channels {}; // a converted colour's red, green, blue and alpha, as Qt reads them
    };

    // Appending a keyframe emits nothing, so the list is compared on every call. Where the
    // list property's data is the group's own QList of keyframes (as in Qt Quick Timeline 6.4),
    // the copy kept here shares its buffer, and every change the group makes detaches the
    // group's list from it: one comparison of buffers and sizes tells.
    bool keyframesUnchanged()
    {
        if (!m_groupList)
            return listedKeyframesUnchanged();
        return m_groupList->size() == m_listed.size()
            && (m_listed.isEmpty() || m_groupList->constData() == m_listed.constData());
    }
    bool listedKeyframesUnchanged();
    void rebuild();
    void watchKeyframes();
    bool readKeyframes();
    bool interpolateInto(QVariant *value, const Keyframe &before, const Keyframe &after,
                         qreal progress);

    QQuickKeyframeGroup *m_group;
    QQmlListProperty<QQuickKeyframe> m_list; // the group's keyframes, read through their functions
    QList<QQuickKeyframe *> m_listed; // the group's keyframe list as last seen
    const QList<QQuickKeyframe *> *m_groupList = nullptr; // the group's own, where readable
    QList<Keyframe> m_keyframes; // sorted by frame; empty while the group is asked instead
    QList<QMetaObject::Connection> m_keyframeWatches;
    int m_userType = -1; // the type the group evaluates for, -1 until known
    // The interpolator last registered for the type, and whether it is Qt's own
    QVariantAnimation::Interpolator m_interpolator = nullptr;
    bool m_interpolatorIsQts = false;
    bool m_stale = true;
    bool m_frameMoved = false;
    bool m_groupDestroyed = false;
};

#endif // QKEYFRAMEEVALUATOR_P_H
