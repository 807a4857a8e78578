// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendanimationnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qcoreapplication.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>

#include <cstdio>
#include <memory>

// Uses the classes from C++ and the elements from QML, with no import path configured.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QTimelineAnimationNode leaf;
    QBlendAnimationNode blend;
    blend.setSource1(&leaf);
    blend.setWeight(0.25);
    if (blend.source1() != &leaf || blend.weight() != 0.25)
        return 1;

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Morvane\nBlendAnimationNode { weight: 0.75; outputEnabled: true }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *node = qobject_cast<QBlendAnimationNode *>(object.get());
    if (!node || node->weight() != 0.75 || !node->outputEnabled()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    std::puts("consumer: ok");
    return 0;
}
