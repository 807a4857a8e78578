// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTREEWALK_P_H
#define QTREEWALK_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qlist.h>
#include <QtCore/qmetaobject.h>
#include <QtCore/qstring.h>
#include <QtCore/qvariant.h>

class QBlendTreeNode;

// A blend tree as its nodes' public properties show it, for the inspector and its snapshots.
namespace QTreeWalk {

enum class Kind { Other, Leaf, Blend, Additive, Space, Selector, OneShot };
Kind kindOf(const QBlendTreeNode *node);

// The node's input properties, in declaration order: single inputs and lists of inputs.
QList<QMetaProperty> inputProperties(const QBlendTreeNode *node);
// The node's inputs through those properties, in their order, null where an input is null.
QList<QBlendTreeNode *> inputsOf(const QBlendTreeNode *node);

// One place of a node in the depth-first walk in input order. A node reached again is a later
// place, whose inputs the walk does not visit; shared is set at every place of such a node.
struct Place
{
    QBlendTreeNode *node = nullptr; // null for an input that is null
    int depth = 0;
    bool later = false;
    bool shared = false;
    bool hasInputs = false; // the node has input properties
    qsizetype inputCount = 0; // the places that follow for its inputs
};
QList<Place> walk(QBlendTreeNode *root);

// The fields of one node, as snapshot() gives them, without its inputs.
QVariantMap fields(const QBlendTreeNode *node, bool shared, bool later);
QVariantMap snapshot(QBlendTreeNode *root);
QString text(QBlendTreeNode *root);

} // namespace QTreeWalk

#endif // QTREEWALK_P_H
