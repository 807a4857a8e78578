// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "scenes.h"

#include <qtimelineanimationnode.h>

#include <QtCore/qcoreapplication.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlproperty.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>

namespace {

// The converted character in a View3D, so that each joint write reaches a scene: its walk
// clip's Timeline applying itself (direct), or walk and run mixed at 0.5 by a tree, which may
// write once per frame (once).
const char *const Document = R"(
import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

Item {
    property alias character: character
    property bool tree
    property bool once
    View3D {
        width: 64; height: 64
        Character { id: character }
    }
    TimelineAnimation { id: walkAnimation }
    TimelineAnimation { id: runAnimation }
    TimelineAnimationNode { id: walk; animation: walkAnimation }
    TimelineAnimationNode { id: run; animation: runAnimation }
    BlendAnimationNode { source1: walk; source2: run; weight: 0.5; outputEnabled: tree
                         writeOncePerFrame: once }
}
)";

// Frames in milliseconds, spread over the run clip's 500 so every joint turns between frames
// by far more than a Node ignores.
constexpr qreal FrameScale = 5;

// Walk and run are picked by position among the character's Timelines. In direct mode the walk
// clip writes the joints itself, otherwise the blend in the document does. frame() and check()
// must go on scaling by FrameScale alike, because check() evaluates the clips afresh at the frame
// it is given.
class CharacterScene : public Scene
{
public:
    // Once is a tree as well, so it sets both flags; m_once has no effect without m_tree.
    CharacterScene(std::unique_ptr<QObject> root, Approach approach)
        : m_root(std::move(root)), m_tree(approach != Approach::Direct),
          m_once(approach == Approach::Once)
    {
        QObject *character = m_root->property("character").value<QObject *>();
        // Direct children come in the order they were added, and the indexes below rest on it: 1
        // is taken for the walk clip, 2 for the run clip. At least three Timelines must be there.
        const auto clips = character->findChildren<QQuickTimeline *>(Qt::FindDirectChildrenOnly);
        // Switched off so that it does not write to the joints beside the clip being measured.
        clips[0]->setEnabled(false);
        m_walk = clips[1];
        m_run = clips[2];
        const auto leaves = m_root->findChildren<QTimelineAnimationNode *>();
        m_leaves = { leaves[0], leaves[1] };
        if (m_tree) {
            // Timelines and write mode go in before the tree property turns the output on, so the
            // blend's first write already has both clips and its mode.
            m_leaves[0]->setTimeline(m_walk);
            m_leaves[1]->setTimeline(m_run);
            m_root->setProperty("once", m_once);
            m_root->setProperty("tree", true);
        } else {
            m_walk->setEnabled(true);
        }
    }

    void frame(qreal frame) override
    {
        if (!m_tree) {
            // frameAt() stays from 1 to below 99, so the clip is set between 5 and 495, inside the
            // run clip's 500.
            m_walk->setCurrentFrame(frame * FrameScale);
            return;
        }
        for (QTimelineAnimationNode *leaf : m_leaves)
            leaf->setCurrentFrame(frame * FrameScale);
        // In no window the one write of the frame waits for a posted event.
        if (m_once)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    bool check(qreal frame, QString *failure) const override
    {
        QQmlListReference walkGroups(m_walk, "keyframeGroups");
        QQmlListReference runGroups(m_run, "keyframeGroups");
        // The walk clip's groups decide what is compared: a property that only the run clip
        // animates is not looked at.
        for (qsizetype i = 0; i < walkGroups.count(); ++i) {
            const auto *group = qobject_cast<QQuickKeyframeGroup *>(walkGroups.at(i));
            QVariant expected = group->evaluate(frame * FrameScale);
            // In a tree the walk value is only half of the answer: walk (0, 0, 0) and run (2, 4,
            // 0) must show as (1, 2, 0).
            if (m_tree)
                expected = mixed(expected, runGroups, group, frame * FrameScale);
            const QVariant actual = group->target()->property(qPrintable(group->property()));
            if (!close(actual, expected)) {
                *failure = QStringLiteral("%1 is %2, not %3")
                               .arg(group->property(), QDebug::toString(actual),
                                    QDebug::toString(expected));
                return false;
            }
        }
        return true;
    }

private:
    // Pairs the clips' groups by target object and property, not by index, so the clips may list
    // their joints in different orders. The result is an invalid QVariant when the run clip has no
    // such group.
    static QVariant mixed(const QVariant &walk, const QQmlListReference &runGroups,
                          const QQuickKeyframeGroup *walkGroup, qreal frame)
    {
        for (qsizetype i = 0; i < runGroups.count(); ++i) {
            const auto *group = qobject_cast<QQuickKeyframeGroup *>(runGroups.at(i));
            if (group->target() != walkGroup->target()
                || group->property() != walkGroup->property())
                continue;
            const QVariant run = group->evaluate(frame);
            // nlerp takes the shorter way round and normalizes the result; at one half it gives
            // the same rotation as slerp.
            if (walk.metaType() == QMetaType::fromType<QQuaternion>())
                return QQuaternion::nlerp(walk.value<QQuaternion>(), run.value<QQuaternion>(),
                                          0.5f);
            return (walk.value<QVector3D>() + run.value<QVector3D>()) * 0.5f;
        }
        return QVariant();
    }

    static bool close(const QVariant &actual, const QVariant &expected)
    {
        if (expected.metaType() == QMetaType::fromType<QQuaternion>()) {
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // dot product is the cosine of half the angle between the two, so the limit allows
            // about half a degree.
            const float dot = QQuaternion::dotProduct(actual.value<QQuaternion>(),
                                                      expected.value<QQuaternion>());
            return std::abs(dot) > 1 - 1e-5f;
        }
        return (actual.value<QVector3D>() - expected.value<QVector3D>()).length() < 1e-4f;
    }

    // Owns the whole object tree; the timelines and leaves below are plain pointers into it.
    std::unique_ptr<QObject> m_root;
    bool m_tree;
    bool m_once;
    QQuickTimeline *m_walk = nullptr;
    QQuickTimeline *m_run = nullptr;
    std::vector<QTimelineAnimationNode *> m_leaves;
};

} // namespace

// Of the setup only the approach is read here, since the document is fixed. A null result comes
// with the component's errors in *error.
std::unique_ptr<Scene> createCharacterScene(QQmlEngine &engine, const SceneSetup &setup,
                                            QString *error)
{
    engine.addImportPath(QStringLiteral(MORVANE_CHARACTER_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData(Document, QUrl(QStringLiteral("character.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        *error = component.errorString();
        return nullptr;
    }
    // The component may go out of scope here: the objects it created live on under the root, which
    // the scene now owns.
    return std::make_unique<CharacterScene>(std::move(root), setup.approach);
}
