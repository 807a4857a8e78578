// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qtreewalk_p.h"
#include "qadditiveanimationnode.h"
#include "qblendanimationnode.h"
#include "qabstractblendspacenode.h"
#include "qblendtreenode.h"
#include "qnodedescription_p.h"
#include "qoneshotnode.h"
#include "qselectornode.h"
#include "qtimelineanimationnode.h"

#include <QtCore/qhash.h>
#include <QtCore/qpoint.h>
#include <QtCore/qset.h>
#include <QtQml/qqmllist.h>

namespace QTreeWalk {

// Turns a blend tree into a list of places, a nested map or indented text, reading the inputs
// through the nodes' meta-objects. walk() flattens the tree depth first; snapshot() and text()
// both loop over that list and ask fields() what to show at a place. fields() gathers the state
// common to nodes, then the state that goes with the kind found by kindOf(). Nothing is kept
// between calls, so a result shows the tree as it was during that call.
Kind kindOf(const QBlendTreeNode *node)
{
    // A derived class gets the kind of the class it inherits from, and the first match wins.
    const QMetaObject *meta = node->metaObject();
    if (meta->inherits(&QTimelineAnimationNode::staticMetaObject))
        return Kind::Leaf;
    if (meta->inherits(&QBlendAnimationNode::staticMetaObject))
        return Kind::Blend;
    if (meta->inherits(&QAdditiveAnimationNode::staticMetaObject))
        return Kind::Additive;
    if (meta->inherits(&QAbstractBlendSpaceNode::staticMetaObject))
        return Kind::Space;
    if (meta->inherits(&QSelectorNode::staticMetaObject))
        return Kind::Selector;
    if (meta->inherits(&QOneShotNode::staticMetaObject))
        return Kind::OneShot;
    return Kind::Other;
}

namespace {

bool isNodeList(const QMetaProperty &property)
{
    // The match is on the exact type, so a list of other objects, such as a leaf's frame markers,
    // is not taken for inputs.
    return property.metaType() == QMetaType::fromType<QQmlListProperty<QBlendTreeNode>>();
}

bool isNode(const QMetaProperty &property)
{
    const QMetaType type = property.metaType();
    // A pointer to a class derived from QBlendTreeNode counts as well. The flag alone would also
    // let through other objects, such as a leaf's timeline.
    return (type.flags() & QMetaType::PointerToQObject) && type.metaObject()
        && type.metaObject()->inherits(&QBlendTreeNode::staticMetaObject);
}

} // namespace

QList<QMetaProperty> inputProperties(const QBlendTreeNode *node)
{
    QList<QMetaProperty> properties;
    const QMetaObject *meta = node->metaObject();
    // Counting from 0 rather than from propertyOffset() finds inherited input properties too, the
    // base class's first.
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (isNode(property) || isNodeList(property))
            properties.append(property);
    }
    return properties;
}

QList<QBlendTreeNode *> inputsOf(const QBlendTreeNode *node)
{
    QList<QBlendTreeNode *> inputs;
    auto *object = const_cast<QBlendTreeNode *>(node);
    for (const QMetaProperty &property : inputProperties(node)) {
        if (isNode(property)) {
            // A null input is appended as well, so that positions and counts match the properties.
            inputs.append(qobject_cast<QBlendTreeNode *>(property.read(object).value<QObject *>()));
            continue;
        }
        const QQmlListReference list(object, property.name());
        for (qsizetype index = 0; index < list.count(); ++index)
            inputs.append(qobject_cast<QBlendTreeNode *>(list.at(index)));
    }
    return inputs;
}

// Iterative, so that a tree of any depth is walked in bounded stack.
QList<Place> walk(QBlendTreeNode *root)
{
    QList<Place> places;
    // seen holds the nodes already expanded, shared those reached more than once, and pending is
    // the stack of places still to visit.
    QSet<const QBlendTreeNode *> seen;
    QSet<const QBlendTreeNode *> shared;
    QList<std::pair<QBlendTreeNode *, int>> pending;
    if (root)
        pending.append({ root, 0 });
    while (!pending.isEmpty()) {
        const auto [node, depth] = pending.takeLast();
        Place place { node, depth };
        // A node met again is listed but not expanded, which also ends the walk if inputs form a
        // loop. When both inputs of A are B, the places are A, B and a later B.
        if (node && seen.contains(node)) {
            place.later = true;
            shared.insert(node);
        } else if (node) {
            seen.insert(node);
            // Kept apart from inputCount: a node whose input list is empty has input properties
            // but a count of 0.
            place.hasInputs = !inputProperties(node).isEmpty();
            const QList<QBlendTreeNode *> inputs = inputsOf(node);
            place.inputCount = inputs.size();
            // Pushed last to first because the stack hands out its newest entry: with inputs x and
            // y, x is popped first and its whole subtree is listed before y.
            for (qsizetype index = inputs.size() - 1; index >= 0; --index)
                pending.append({ inputs.at(index), depth + 1 });
        }
        places.append(place);
    }
    // This needs a second pass, since the first place of a node is stored before the walk can know
    // that the node comes again.
    for (Place &place : places)
        place.shared = shared.contains(place.node);
    return places;
}

namespace {

// formatted() recognises a QVariantList but not a QList<qreal>, so the weights are repacked.
QVariantList realList(const QVariant &value)
{
    QVariantList list;
    for (const qreal entry : value.value<QList<qreal>>())
        list.append(entry);
    return list;
}

void addLeafFields(const QBlendTreeNode *node, QVariantMap &fields)
{
    const qreal frame = node->property("currentFrame").toReal();
    fields.insert(QStringLiteral("frame"), frame);
    const QObject *animation = node->property("animation").value<QObject *>();
    if (!animation)
        return;
    const qreal from = animation->property("from").toReal();
    const qreal to = animation->property("to").toReal();
    fields.insert(QStringLiteral("from"), from);
    fields.insert(QStringLiteral("to"), to);
    // An empty range would divide by zero and gets no phase. Frame 15 of 10 to 30 gives 0.25. The
    // result is not clamped: frame -1 of 0 to 100 gives -0.01.
    if (to != from)
        fields.insert(QStringLiteral("phase"), (frame - from) / (to - from));
}

void addKindFields(const QBlendTreeNode *node, QVariantMap &fields)
{
    const auto copy
        = [&](const char *name) { fields.insert(QString::fromLatin1(name), node->property(name)); };
    switch (kindOf(node)) {
    case Kind::Leaf:
        addLeafFields(node, fields);
        break;
    case Kind::Blend:
    case Kind::Additive:
        copy("weight");
        break;
    case Kind::OneShot:
        copy("weight");
        copy("active");
        break;
    case Kind::Space:
        copy("value");
        fields.insert(QStringLiteral("weights"), realList(node->property("weights")));
        copy("phase");
        copy("synchronizing");
        break;
    case Kind::Selector:
        copy("currentIndex");
        fields.insert(QStringLiteral("weights"), realList(node->property("weights")));
        copy("fading");
        break;
    case Kind::Other:
        break;
    }
}

} // namespace

QVariantMap fields(const QBlendTreeNode *node, bool shared, bool later)
{
    QVariantMap fields {
        { QStringLiteral("kind"), QNodeDescription::kind(node) },
        { QStringLiteral("id"), QNodeDescription::id(node) },
        { QStringLiteral("objectName"), node->objectName() },
    };
    if (shared)
        fields.insert(QStringLiteral("shared"), true);
    // A later place just identifies the node; its state stands at the first place.
    if (later)
        return fields;
    fields.insert(QStringLiteral("outputEnabled"), node->outputEnabled());
    fields.insert(QStringLiteral("sampled"), node->hasFrameData());
    if (node->hasFrameData())
        fields.insert(QStringLiteral("propertyCount"), node->propertyCount());
    if (node->hasWarned())
        fields.insert(QStringLiteral("warned"), true);
    fields.insert(QStringLiteral("effectiveWeight"), node->effectiveWeight());
    addKindFields(node, fields);
    return fields;
}

// The places come in walk order: each one's inputs follow it, so a node's object is complete
// when the last of its inputs is.
QVariantMap snapshot(QBlendTreeNode *root)
{
    // A node whose inputs are still arriving. The open nodes form a stack, whose last entry is the
    // parent of the next place.
    struct Open
    {
        QVariantMap fields;
        QVariantList inputs;
        qsizetype remaining;
        bool hasInputs;
    };
    QList<Open> open;
    QVariant result;
    for (const Place &place : walk(root)) {
        if (place.node) {
            open.append({ fields(place.node, place.shared, place.later),
                          {},
                          place.inputCount,
                          place.hasInputs && !place.later });
        } else {
            // A null place is never the root, since walk() gives no places for a null root, so
            // there is an open parent here.
            open.last().inputs.append(QVariant::fromValue(nullptr));
            --open.last().remaining;
        }
        // One place can complete several nodes. Take A with inputs B and C, where B has none and C
        // has one that is null: B closes at once and leaves A at 1, the null takes C to 0, C
        // closes and takes A to 0, and A becomes the result.
        while (!open.isEmpty() && open.last().remaining == 0) {
            Open done = open.takeLast();
            // An empty input list is still written as an empty list, while a later place or a node
            // without input properties gets no such key.
            if (done.hasInputs)
                done.fields.insert(QStringLiteral("inputs"), done.inputs);
            if (open.isEmpty()) {
                result = done.fields;
                break;
            }
            open.last().inputs.append(done.fields);
            --open.last().remaining;
        }
    }
    return result.toMap();
}

namespace {

// Four significant digits: 0.33333 becomes 0.3333 and 12345.6 becomes 1.235e+04.
QString number(double value)
{
    return QString::number(value, 'g', 4);
}

QString formatted(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList entries;
        for (const QVariant &entry : value.toList())
            entries.append(number(entry.toDouble()));
        return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.typeId() == QMetaType::QPointF) {
        const QPointF point = value.toPointF();
        return QLatin1Char('(') + number(point.x()) + QStringLiteral(", ") + number(point.y())
            + QLatin1Char(')');
    }
    // Integers are printed in full, where number() would shorten 123456 to 1.235e+05.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toString();
    return number(value.toDouble());
}

// The id, else the objectName, else the kind numbered in walk order: never an address.
QString label(const QVariantMap &fields, QHash<QString, int> &unnamed)
{
    const QString kind = fields.value(QStringLiteral("kind")).toString();
    const QString id = fields.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
        return kind + QLatin1Char(' ') + id;
    const QString objectName = fields.value(QStringLiteral("objectName")).toString();
    if (!objectName.isEmpty())
        return kind + QStringLiteral(" \"") + objectName + QLatin1Char('"');
    // A kind not yet in the hash starts at 0, so its first unnamed node gets #1.
    return kind + QLatin1Char('#') + QString::number(++unnamed[kind]);
}

QString line(const QString &label, const QVariantMap &fields)
{
    QString text = label;
    // A QVariantMap iterates in key order, so the order of a line is fixed here. Keys that are not
    // listed, such as effectiveWeight and active, stay out of the text; kind, id and objectName go
    // into the label.
    static const char *const order[]
        = { "outputEnabled", "sampled", "propertyCount", "frame", "from",         "to",
            "weight",        "value",   "weights",       "phase", "currentIndex", "fading",
            "synchronizing", "warned",  "shared" };
    for (const char *name : order) {
        const auto field = fields.constFind(QString::fromLatin1(name));
        if (field != fields.cend())
            text += QLatin1Char(' ') + field.key() + QLatin1Char('=') + formatted(field.value());
    }
    return text;
}

} // namespace

QString text(QBlendTreeNode *root)
{
    QString text;
    QHash<QString, int> unnamed;
    // Labels are remembered by node, so that a later place repeats the first one's label and uses
    // up no new number.
    QHash<const QBlendTreeNode *, QString> labels;
    for (const Place &place : walk(root)) {
        text += QString(place.depth * 2, QLatin1Char(' '));
        if (place.node) {
            const QVariantMap nodeFields = fields(place.node, place.shared, place.later);
            QString &nodeLabel = labels[place.node];
            if (nodeLabel.isEmpty())
                nodeLabel = label(nodeFields, unnamed);
            text += line(nodeLabel, nodeFields);
        } else {
            text += QStringLiteral("null");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace QTreeWalk
