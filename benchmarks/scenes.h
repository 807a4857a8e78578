// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef SCENES_H
#define SCENES_H

#include <QtCore/qabstractanimation.h>
#include <QtCore/qstring.h>

#include <memory>

class QQmlEngine;

// Qt's animation clock, advanced by one 16 ms frame at each frame of a scene.
class FrameClock : public QAnimationDriver
{
public:
    void step()
    {
        m_elapsed += 16;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

// One way of animating N properties, driven frame by frame from C++.
// Once is the two-leaf tree whose output node writes once per frame; Marked is the two-leaf
// tree with two footsteps marked on each leaf, played from frame to frame; Shot is the two-leaf
// tree under a OneShotNode at rest, whose shot is a third leaf; Plane4 and Plane64
// are 2D blend spaces over 4 and 64 leaves with a moving value. Leaf is one leaf writing the
// output itself; Select16 is a selector at rest over 16 leaves, and Space2 and Space32 are 1D
// blend spaces over 2 and 32 leaves with a value held between two points, all of whose leaves
// are driven each frame, as when every animation of an application runs.
enum class Approach {
    Direct,
    Hand,
    Tree,
    DeepTree,
    Floor,
    Layer,
    Space,
    Selector,
    FadingSelector,
    Once,
    Marked,
    Shot,
    Plane4,
    Plane64,
    Leaf,
    Select16,
    Space2,
    Space32,
    Inspected
};
// Character: the converted 3D character's joints, count being its number of joint properties.
// Walker: the walker example in a window, count being its number of animated properties.
enum class Types { Real, Mixed, Character, Walker };

struct SceneSetup
{
    Approach approach;
    Types types;
    int count;
    // Animated properties on each target object: 16, or 1 for a target object per property,
    // whose row name ends in ":one".
    int perTarget = 16;

    QString name() const;
    static bool parse(const QString &text, SceneSetup *setup);
};

class Scene
{
public:
    virtual ~Scene() = default;
    virtual void frame(qreal frame) = 0;
    // Whether every target holds what this approach must have written at the given frame.
    virtual bool check(qreal frame, QString *failure) const = 0;

    static std::unique_ptr<Scene> create(QQmlEngine &engine, const SceneSetup &setup,
                                         QString *error);
};

// The character's scenes (direct, tree and once); they need the converted character's module.
std::unique_ptr<Scene> createCharacterScene(QQmlEngine &engine, const SceneSetup &setup,
                                            QString *error);
// The walker example rendered offscreen, with its blend tree inspector shown (inspected) or
// not (tree).
std::unique_ptr<Scene> createWalkerScene(QQmlEngine &engine, const SceneSetup &setup,
                                         QString *error);

#endif // SCENES_H
