// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef SCENES_H
#define SCENES_H

#include <QtCore/qstring.h>

#include <memory>

class QQmlEngine;

// One way of animating N properties, driven frame by frame from C++.
// Once is the two-leaf tree whose output node writes once per frame.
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
    Once
};
// Character: the converted 3D character's joints, count being its number of joint properties.
enum class Types { Real, Mixed, Character };

struct SceneSetup
{
    Approach approach;
    Types types;
    int count;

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

#endif // SCENES_H
