// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "scenes.h"

#include <qblendspace2dnode.h>
#include <qblendspacenode.h>
#include <qselectornode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qabstractanimation.h>
#include <QtCore/qcoreapplication.h>
#include <QtCore/qhash.h>
#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmllist.h>
#include <QtQml/qqmlproperty.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Indexed by the enumerator's value, and parse() turns an index back into an Approach, so the
// order must follow the enumeration. The tables in the benchmark's main() look results up by these
// same words.
const char *const approachNames[]
    = { "direct", "hand",  "tree", "tree4",  "floor", "layer",  "space",     "select3",
        "fade3",  "once",  "marked", "shot", "plane4", "plane64", "leaf", "select16",
        "space2", "space32", "inspected" };
// The same rule as above holds for Types.
const char *const typeNames[] = { "real", "mix", "character", "walker" };

// Mixed types go round by index: p0 is a real, p1 a colour, p2 a vector, p3 a real again.
// Character and walker scenes have documents of their own and do not come here.
QString typeOf(Types types, int index)
{
    if (types == Types::Real)
        return QStringLiteral("real");
    static const QString names[]
        = { QStringLiteral("real"), QStringLiteral("color"), QStringLiteral("vector3d") };
    return names[index % 3];
}

// The value of property index at keyframe key (0, 1, 2 at frames 0, 50, 100) of timeline, as
// the document's literal gives it to the keyframe: an int, a colour's name, or a vector.
QVariant keyframeValue(const QString &type, int timeline, int index, int key)
{
    // Differs between neighbouring properties and between timelines, so a value taken from the
    // wrong one shows up in check(). For a real, timeline 1 and index 14 give base 11 and the keys
    // 11, 44 and 18.
    const int base = index % 13 + 10 * timeline;
    if (type == QLatin1String("real"))
        return base + (key == 1 ? 30 + 3 * timeline : key == 2 ? 7 : 0);
    if (type == QLatin1String("color")) {
        // Each remainder is at most 199 and a key adds at most 40, so no channel passes 239,
        // whatever the timeline and index.
        const QColor colour((20 + 50 * timeline + index * 3) % 200 + key * 20,
                            (60 + 30 * timeline + index * 7) % 200 + (key == 1 ? 40 : 0),
                            (100 + 20 * timeline + index) % 200);
        return colour.name();
    }
    // Index 2 of timeline 0 runs through (2, 4, 0), (7, 1, 1) and (12, -2, 2).
    return QVector3D(base + key * 5, base * 2 - key * 3, timeline + key);
}

// Spells keyframeValue() as QML source, so groups written in a document and groups made by
// addGroups() hold the same values.
QString keyframeText(const QString &type, int timeline, int index, int key)
{
    const QVariant value = keyframeValue(type, timeline, index, key);
    if (type == QLatin1String("real"))
        return value.toString();
    if (type == QLatin1String("color"))
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    const QVector3D vector = value.value<QVector3D>();
    return QStringLiteral("Qt.vector3d(%1, %2, %3)")
        .arg(vector.x())
        .arg(vector.y())
        .arg(vector.z());
}

// Whether a scene's keyframe groups are made in C++ rather than written in its document: Qt
// compiles a document's bindings, one target binding per group, in a time that grows with the
// square of their number, and sixteen or thirty-two timelines of 2048 groups would take hours.
bool groupsApart(Approach approach)
{
    // Both timeline(), which then leaves the groups out, and Scene::create(), which then adds
    // them, ask this function. Leaf and Space2 have few timelines, but are built the same way as
    // the scenes that the benchmark divides by them.
    return approach == Approach::Leaf || approach == Approach::Select16
        || approach == Approach::Space2 || approach == Approach::Space32;
}

// Objects named prefix0, prefix1, ... holding the count properties p0, p1, ..., perTarget to
// an object; bound(index) gives a property's binding, or an empty string for none.
QString targets(const SceneSetup &setup, const QString &prefix,
                const std::function<QString(int)> &bound = {})
{
    QString text;
    // With perTarget 16, count 256 gives 16 objects; with perTarget 1 it gives 256. perTarget must
    // be positive for the loop to advance.
    for (int first = 0; first < setup.count; first += setup.perTarget) {
        text += QStringLiteral("    property QtObject %1%2: QtObject {\n")
                    .arg(prefix)
                    .arg(first / setup.perTarget);
        // Property numbers run on across objects: with 16 to an object, p17 is in the object
        // numbered 1. qMin ends the last object early when count is not a multiple, as 20
        // properties leave 4 for the second.
        for (int index = first; index < qMin(setup.count, first + setup.perTarget); ++index) {
            // A default std::function is empty and must not be called, so it is tested first.
            const QString binding = bound ? bound(index) : QString();
            text += QStringLiteral("        property %1 p%2%3\n")
                        .arg(typeOf(setup.types, index))
                        .arg(index)
                        .arg(binding.isEmpty() ? QString() : QStringLiteral(": ") + binding);
        }
        text += QStringLiteral("    }\n");
    }
    return text;
}

// Pass enabled as true where the Timeline itself is to write its targets, and false where nodes or
// the benchmark only read its groups. Otherwise several timelines would write the same properties.
QString timeline(const SceneSetup &setup, int number, const QString &prefix, bool enabled)
{
    // The id serves references inside the document, the objectName serves findChild() from C++.
    QString text = QStringLiteral("    Timeline {\n        id: tl%1; objectName: \"tl%1\"\n"
                                  "        startFrame: 0; endFrame: 100; enabled: %2\n")
                       .arg(number)
                       .arg(enabled ? "true" : "false");
    // For the scenes with groups apart the condition fails at once, and the Timeline is written
    // without groups.
    for (int index = 0; !groupsApart(setup.approach) && index < setup.count; ++index) {
        const QString type = typeOf(setup.types, index);
        text += QStringLiteral("        KeyframeGroup { target: root.%1%2; property: \"p%3\"; "
                               "Keyframe { frame: 0; value: %4 } Keyframe { frame: 50; value: %5 } "
                               "Keyframe { frame: 100; value: %6 } }\n")
                    .arg(prefix)
                    .arg(index / setup.perTarget)
                    .arg(index)
                    .arg(keyframeText(type, number, index, 0))
                    .arg(keyframeText(type, number, index, 1))
                    .arg(keyframeText(type, number, index, 2));
    }
    return text + QStringLiteral("    }\n");
}

// The groups that timeline() writes, made on the timeline tl<number> of a scene being created,
// before the timeline completes.
void addGroups(QObject *root, const SceneSetup &setup, int number)
{
    // Runs between beginCreate() and completeCreate(), when the timelines and target objects exist
    // already.
    auto *timeline = root->findChild<QQuickTimeline *>(QStringLiteral("tl%1").arg(number));
    QQmlListReference groups(timeline, "keyframeGroups");
    for (int index = 0; index < setup.count; ++index) {
        const QString type = typeOf(setup.types, index);
        const QString target = QStringLiteral("t%1").arg(index / setup.perTarget);
        // The timeline is the group's parent and the group its keyframes' parent, so all of them
        // are deleted with the scene.
        auto *group = new QQuickKeyframeGroup(timeline);
        // classBegin() and componentComplete() are calls the QML engine makes for objects in a
        // document; for an object made here they have to be made by hand.
        static_cast<QQmlParserStatus *>(group)->classBegin();
        group->setTargetObject(root->property(qPrintable(target)).value<QObject *>());
        group->setProperty(QStringLiteral("p%1").arg(index));
        QQmlListReference keyframes(group, "keyframes");
        for (int key = 0; key < 3; ++key) {
            auto *keyframe = new QQuickKeyframe(group);
            // Keys 0, 1 and 2 land on frames 0, 50 and 100, the same as timeline() writes.
            keyframe->setFrame(50 * key);
            keyframe->setValue(keyframeValue(type, number, index, key));
            keyframes.append(keyframe);
        }
        // Comes after target, property and keyframes are in place, as the engine completes an
        // object once its properties are set.
        static_cast<QQmlParserStatus *>(group)->componentComplete();
        groups.append(group);
    }
}

// What a hand-written blend binding looks like for each type.
QString handBinding(const SceneSetup &setup, int index)
{
    const QString type = typeOf(setup.types, index);
    // The pa objects are animated by timeline 0 and the pb objects by timeline 1; the mix of the
    // two is bound to the t objects.
    const QString a = QStringLiteral("root.pa%1.p%2").arg(index / setup.perTarget).arg(index);
    const QString b = QStringLiteral("root.pb%1.p%2").arg(index / setup.perTarget).arg(index);
    // For the red of p1 this gives root.pa0.p1.r * (1 - root.w) + root.pb0.p1.r * root.w. A real
    // has no component, so %3 becomes empty.
    const auto mix = [&](const QString &component) {
        return QStringLiteral("%1%3 * (1 - root.w) + %2%3 * root.w").arg(a, b, component);
    };
    if (type == QLatin1String("real"))
        return mix(QString());
    if (type == QLatin1String("color"))
        return QStringLiteral("Qt.rgba(%1, %2, %3, %4)")
            .arg(mix(".r"), mix(".g"), mix(".b"), mix(".a"));
    return QStringLiteral("Qt.vector3d(%1, %2, %3)").arg(mix(".x"), mix(".y"), mix(".z"));
}

// document(), Scene::create() and QmlScene all number timelines from 0 up to this count, so a new
// approach needs its case here before its document can work.
int timelineCount(Approach approach)
{
    switch (approach) {
    case Approach::Direct:
    case Approach::Leaf:
        return 1;
    case Approach::DeepTree:
    case Approach::Space:
        return 4;
    case Approach::Layer:
    case Approach::Selector:
    case Approach::FadingSelector:
    case Approach::Shot:
        return 3;
    case Approach::Plane4:
        return 4;
    case Approach::Plane64:
        return 64;
    case Approach::Select16:
        return 16;
    case Approach::Space32:
        return 32;
    // Two timelines for Hand, Floor, Tree, Once, Marked and Space2.
    default:
        return 2;
    }
}

// A synchronizing 2D space over the leaves, on a square grid of side one whose points are
// moved off the grid a little, so that no four lie on one circle.
QString planeSpace(int leaves)
{
    // The number of leaves must be a square of at least 4: 4 gives side 2 and 64 gives side 8, and
    // side - 1 is a divisor below.
    const int side = int(std::lround(std::sqrt(leaves)));
    QStringList sources;
    QStringList positions;
    for (int number = 0; number < leaves; ++number) {
        // The remainder is the column and the integer quotient the row. Of 64 leaves, number 9 is
        // in column 1 and row 1 and lands near (0.154, 0.135) instead of (0.143, 0.143).
        const qreal x = (number % side + 0.2 * std::sin(number * 1.7)) / (side - 1);
        const qreal y = (number / side + 0.2 * std::cos(number * 2.3)) / (side - 1);
        sources.append(QStringLiteral("leaf%1").arg(number));
        // Seventeen significant digits carry a double through text without loss.
        positions.append(QStringLiteral("Qt.point(%1, %2)").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17));
    }
    return QStringLiteral("    BlendSpace2DNode { sources: [%1]; positions: [%2]; "
                          "value: Qt.point(0.5, 0.5); synchronizing: true; outputEnabled: true }\n")
        .arg(sources.join(QStringLiteral(", ")), positions.join(QStringLiteral(", ")));
}

QString document(const SceneSetup &setup)
{
    // The root's w is the weight that handBinding() refers to; the nodes have their weights
    // written out as literals of the same 0.5.
    QString text = QStringLiteral("import QtQuick\nimport QtQuick.Timeline\nimport Morvane\n"
                                  "Item {\n    id: root\n    property real w: 0.5\n");
    switch (setup.approach) {
    case Approach::Direct:
        text += targets(setup, QStringLiteral("t")) + timeline(setup, 0, QStringLiteral("t"), true);
        break;
    case Approach::Hand:
        // Each t property is bound to the mix of its pa and pb counterparts, so setting the two
        // timelines is enough to update it.
        text += targets(setup, QStringLiteral("t"),
                        [&setup](int index) { return handBinding(setup, index); });
        text += targets(setup, QStringLiteral("pa")) + targets(setup, QStringLiteral("pb"));
        text += timeline(setup, 0, QStringLiteral("pa"), true);
        text += timeline(setup, 1, QStringLiteral("pb"), true);
        break;
    case Approach::Floor:
    case Approach::Tree:
    case Approach::Once:
    case Approach::Marked:
    case Approach::Shot:
    case Approach::DeepTree:
    case Approach::Layer:
    case Approach::Space:
    case Approach::Selector:
    case Approach::FadingSelector:
    case Approach::Plane4:
    case Approach::Plane64:
    case Approach::Leaf:
    case Approach::Select16:
    case Approach::Space2:
    case Approach::Space32: {
        const int leaves = timelineCount(setup.approach);
        text += targets(setup, QStringLiteral("t"));
        // The timelines all animate the same t objects and are left disabled, because the node
        // with its output enabled does the writing.
        for (int number = 0; number < leaves; ++number)
            text += timeline(setup, number, QStringLiteral("t"), false);
        // Floor has no nodes at all; FloorScene evaluates the timelines' groups and writes the
        // results itself.
        if (setup.approach == Approach::Floor)
            break;
        // Text put in before each leaf's closing brace. A lone leaf has no node above it and has
        // to write its own output.
        const QString rest = setup.approach == Approach::Marked
            ? QStringLiteral("\n        FrameMarker { name: \"step\"; frame: 25 }"
                             "\n        FrameMarker { name: \"step\"; frame: 75 }\n   ")
            : setup.approach == Approach::Leaf ? QStringLiteral("; outputEnabled: true")
                                               : QString();
        QStringList sources;
        for (int number = 0; number < leaves; ++number) {
            text += QStringLiteral(
                        "    TimelineAnimation { id: an%1; from: 0; to: 100; duration: 1000 }\n"
                        "    TimelineAnimationNode { id: leaf%1; objectName: \"leaf%1\"; "
                        "timeline: tl%1; animation: an%1%2 }\n")
                        .arg(number)
                        .arg(rest);
            sources.append(QStringLiteral("leaf%1").arg(number));
        }
        if (setup.approach == Approach::Leaf)
            break;
        // The order of these branches matters: Space2 also has two leaves, and Selector and Shot
        // also have three, so they must be caught before the tests on the number of leaves.
        if (setup.approach == Approach::Space) {
            // The first two points in the mix, half and half, as in the two-leaf tree.
            text += QStringLiteral("    BlendSpaceNode { sources: [leaf0, leaf1, leaf2, leaf3]; "
                                   "positions: [0, 1, 2, 3]; value: 0.5; outputEnabled: true }\n");
        } else if (setup.approach == Approach::Plane4 || setup.approach == Approach::Plane64) {
            text += planeSpace(leaves);
        } else if (setup.approach == Approach::Space2 || setup.approach == Approach::Space32) {
            // A quarter of the way between the two middle points.
            QStringList positions;
            for (int number = 0; number < leaves; ++number)
                positions.append(QString::number(number));
            // Integer division first: 32 leaves give 16 - 0.75 = 15.25, between the points 15 and
            // 16, and 2 leaves give 0.25, between 0 and 1.
            text += QStringLiteral("    BlendSpaceNode { sources: [%1]; positions: [%2]; "
                                   "value: %3; outputEnabled: true }\n")
                        .arg(sources.join(QStringLiteral(", ")),
                             positions.join(QStringLiteral(", ")))
                        .arg(leaves / 2 - 0.75);
        } else if (setup.approach == Approach::Select16) {
            // Index 7 is one of sixteen, so fifteen leaves are advanced each frame without being
            // selected.
            text += QStringLiteral("    SelectorNode { sources: [%1]; currentIndex: 7; "
                                   "outputEnabled: true }\n")
                        .arg(sources.join(QStringLiteral(", ")));
        } else if (setup.approach == Approach::Selector
                   || setup.approach == Approach::FadingSelector) {
            text += QStringLiteral("    SelectorNode { sources: [leaf0, leaf1, leaf2]; "
                                   "crossfadeDuration: 300; outputEnabled: true }\n");
        } else if (leaves == 2) {
            // Tree, Once and Marked share this text and differ in the write mode and in how their
            // scene classes drive the leaves.
            text += QStringLiteral("    BlendAnimationNode { source1: leaf0; source2: leaf1; "
                                   "weight: 0.5; outputEnabled: true; writeOncePerFrame: %1 }\n")
                        .arg(setup.approach == Approach::Once ? "true" : "false");
        } else if (setup.approach == Approach::Shot) {
            text += QStringLiteral(
                "    BlendAnimationNode { id: low; source1: leaf0; source2: leaf1; weight: 0.5 }\n"
                "    OneShotNode { base: low; shot: leaf2; fadeIn: 100; fadeOut: 100; "
                "outputEnabled: true }\n");
        } else if (leaves == 3) {
            // Layer: the third leaf is added on top of the mix instead of taking a share of it.
            text += QStringLiteral(
                "    BlendAnimationNode { id: low; source1: leaf0; source2: leaf1; weight: 0.5 }\n"
                "    AdditiveAnimationNode { base: low; additive: leaf2; "
                "outputEnabled: true }\n");
        } else {
            // DeepTree: two levels at 0.5 give each of the four leaves 0.25, which is what
            // QmlScene::shares() returns for four timelines.
            text += QStringLiteral(
                "    BlendAnimationNode { id: low; source1: leaf0; source2: leaf1; weight: 0.5 }\n"
                "    BlendAnimationNode { id: high; source1: leaf2; source2: leaf3; weight: 0.5 }\n"
                "    BlendAnimationNode { source1: low; source2: high; "
                "weight: 0.5; outputEnabled: true }\n");
        }
        break;
    }
    case Approach::Inspected: // the walker's own document
        break;
    }
    return text + QStringLiteral("}\n");
}

// Keeps the order of the list. Both timeline() and addGroups() make the groups by rising index, so
// entry i animates property p<i>.
QList<QQuickKeyframeGroup *> groupsOf(QQuickTimeline *timeline)
{
    QList<QQuickKeyframeGroup *> groups;
    QQmlListReference list(timeline, "keyframeGroups");
    for (qsizetype index = 0; index < list.count(); ++index)
        groups.append(qobject_cast<QQuickKeyframeGroup *>(list.at(index)));
    return groups;
}

// A weighted sum that is not divided by the total, so the shares must already add up to 1. values
// must not be empty, its first entry decides the type for all, and shares needs an entry for each
// value.
QVariant mean(const QVariantList &values, const QList<qreal> &shares)
{
    switch (values.first().metaType().id()) {
    case QMetaType::QColor: {
        qreal r = 0, g = 0, b = 0;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QColor colour = values[i].value<QColor>();
            r += colour.redF() * shares[i];
            g += colour.greenF() * shares[i];
            b += colour.blueF() * shares[i];
        }
        return QColor::fromRgbF(r, g, b);
    }
    case QMetaType::QVector3D: {
        QVector3D sum;
        for (qsizetype i = 0; i < values.size(); ++i)
            sum += values[i].value<QVector3D>() * float(shares[i]);
        return sum;
    }
    default: {
        qreal sum = 0;
        for (qsizetype i = 0; i < values.size(); ++i)
            sum += values[i].toDouble() * shares[i];
        return sum;
    }
    }
}

// The mean of the blended timelines with the layer's values added, as offsets from zero.
QVariant layered(const QVariant &mean, const QVariant &offset)
{
    switch (mean.metaType().id()) {
    case QMetaType::QColor: {
        const QColor a = mean.value<QColor>();
        const QColor b = offset.value<QColor>();
        // Channels are added as integers and held to the range 0 to 255: 200 and 100 give 255, not
        // 300.
        const auto channel = [](int x, int y) { return qBound(0, x + y, 255); };
        return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                      channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
    }
    case QMetaType::QVector3D:
        return mean.value<QVector3D>() + offset.value<QVector3D>();
    default:
        return mean.toDouble() + offset.toDouble();
    }
}

// The expected value's type picks the comparison. Colours may differ by 2 of 255 in a channel,
// which leaves room for rounding on either side, and their alpha is not compared.
bool close(const QVariant &actual, const QVariant &expected)
{
    switch (expected.metaType().id()) {
    case QMetaType::QColor: {
        const QColor a = actual.value<QColor>();
        const QColor e = expected.value<QColor>();
        return std::abs(a.red() - e.red()) <= 2 && std::abs(a.green() - e.green()) <= 2
            && std::abs(a.blue() - e.blue()) <= 2;
    }
    case QMetaType::QVector3D:
        return (actual.value<QVector3D>() - expected.value<QVector3D>()).length() < 1e-3f;
    default:
        return std::abs(actual.toDouble() - expected.toDouble()) < 1e-3;
    }
}

// The common half of the generated scenes: it looks up timelines, groups, leaves and targets by
// the names that document() gave them, and checks the targets against the timelines. A subclass
// supplies frame(), and shares() too where the mix is not an equal one.
class QmlScene : public Scene
{
public:
    QmlScene(std::unique_ptr<QObject> root, const SceneSetup &setup) : m_root(std::move(root))
    {
        const int timelines = timelineCount(setup.approach);
        for (int number = 0; number < timelines; ++number) {
            auto *timeline
                = m_root->findChild<QQuickTimeline *>(QStringLiteral("tl%1").arg(number));
            m_timelines.push_back(timeline);
            m_groups.push_back(groupsOf(timeline));
        }
        // The leaves, which a frame drives.
        for (int number = 0; number < timelines; ++number) {
            // Direct, Hand and Floor have no leaves, so for them m_leaves stays empty.
            if (auto *leaf
                = m_root->findChild<QTimelineAnimationNode *>(QStringLiteral("leaf%1").arg(number)))
                m_leaves.push_back(leaf);
        }
        for (int index = 0; index < setup.count; ++index) {
            // In every document the t objects hold the final values, also in Hand, where pa and pb
            // hold the inputs.
            QObject *target
                = m_root->property(qPrintable(QStringLiteral("t%1").arg(index / setup.perTarget)))
                      .value<QObject *>();
            // Resolved once here, so that later reads and writes need no lookup by name. Entry i
            // matches group i of each timeline, and check() and FloorScene rely on that.
            m_targets.push_back(QQmlProperty(target, QStringLiteral("p%1").arg(index)));
        }
        m_lastWins = setup.approach == Approach::Floor;
        m_layered = setup.approach == Approach::Layer;
    }

    // The share of each mixed timeline in what the targets show; a layer's offset is added.
    virtual QList<qreal> shares() const
    {
        // One timeline gives a share of 1, two give 0.5 each, four give 0.25. Layer has three, of
        // which the added one is left out, so its two blended ones get 0.5.
        const qsizetype mixed = qsizetype(m_groups.size()) - (m_layered ? 1 : 0);
        // Parentheses, not braces: this is a list of so many equal entries, not a list of two
        // numbers.
        return QList<qreal>(mixed, 1.0 / qreal(mixed));
    }

    bool check(qreal frame, QString *failure) const override
    {
        const QList<qreal> weights = shares();
        for (int index = 0; index < int(m_targets.size()); ++index) {
            QVariantList values;
            // Values are gathered in timeline order, the order in which shares() lists its
            // weights.
            for (const auto &groups : m_groups)
                values.append(groups.at(index)->evaluate(frame));
            // The layer's value must come off the list before mean() runs, so that values and
            // weights are equally long.
            const QVariant offset = m_layered ? values.takeLast() : QVariant();
            // Take p0 as a real at frame 50, where timelines 0, 1 and 2 hold 30, 43 and 56. Tree
            // expects 36.5, Floor expects 43, and Layer expects 36.5 + 56 = 92.5.
            const QVariant expected = m_lastWins ? values.last()
                : m_layered                      ? layered(mean(values, weights), offset)
                                                 : mean(values, weights);
            const QVariant actual = m_targets[index].read();
            if (!close(actual, expected)) {
                *failure = QStringLiteral("p%1 is %2, not %3")
                               .arg(index)
                               .arg(QDebug::toString(actual), QDebug::toString(expected));
                return false;
            }
        }
        return true;
    }

protected:
    // Declared first and so destroyed last among these members: the pointers and properties below
    // refer to objects that it owns.
    std::unique_ptr<QObject> m_root;
    std::vector<QQuickTimeline *> m_timelines;
    // Indexed by timeline first, then by property.
    std::vector<QList<QQuickKeyframeGroup *>> m_groups;
    std::vector<QTimelineAnimationNode *> m_leaves;
    std::vector<QQmlProperty> m_targets;
    bool m_lastWins = false;
    bool m_layered = false;
};

// For Direct and Hand, whose timelines are enabled and write their targets when the frame is set.
// In Hand the bindings follow from those writes, with no further call.
class TimelineScene : public QmlScene
{
public:
    using QmlScene::QmlScene;
    void frame(qreal frame) override
    {
        for (QQuickTimeline *timeline : m_timelines)
            timeline->setCurrentFrame(frame);
    }
};

// Sets the leaves one after the other. Between two of these calls the tree holds leaves at
// different frames, and its values fit the new frame only once the loop is done.
class TreeScene : public QmlScene
{
public:
    using QmlScene::QmlScene;
    void frame(qreal frame) override
    {
        for (QTimelineAnimationNode *leaf : m_leaves)
            leaf->setCurrentFrame(frame);
    }
};

// A selector over three leaves, at rest on the first or in the middle of a crossfade that an
// interruption spread over all three, or at rest over sixteen: each frame samples the leaves
// and, while fading, ticks the crossfade's clock.
class SelectorScene : public TreeScene
{
public:
    // The base has taken over root by the time the members are initialized, so the selector is
    // looked up through m_root and not through the moved-from argument.
    SelectorScene(std::unique_ptr<QObject> root, const SceneSetup &setup)
        : TreeScene(std::move(root), setup), m_selector(m_root->findChild<QSelectorNode *>()),
          m_fading(setup.approach == Approach::FadingSelector)
    {
        if (!m_fading)
            return;
        // Installed before the first index change, so that the crossfade is advanced by step()
        // from its beginning.
        m_clock.install();
        const auto run = [this](int frames) {
            for (int i = 0; i < frames; ++i) {
                // Two passes, so that events posted while the first one runs are delivered before
                // the clock steps.
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                m_clock.step();
            }
        };
        // The fade from leaf 0 to leaf 1 must still be under way after six steps, and the one to
        // leaf 2 after four more; otherwise fewer than three leaves would be left in the mix.
        m_selector->setCurrentIndex(1);
        run(6);
        m_selector->setCurrentIndex(2);
        run(4);
        // The same mix from here on: the crossfade now lasts for weeks.
        m_selector->setCrossfadeDuration(1000000000);
    }
    ~SelectorScene() override
    {
        // Happens in the destructor's body, while the clock and the scene's objects still exist.
        // The condition mirrors the constructor, which installs the clock for a fading selector
        // alone.
        if (m_fading)
            m_clock.uninstall();
    }

    void frame(qreal frame) override
    {
        TreeScene::frame(frame);
        if (m_fading)
            m_clock.step();
    }
    // Asks the node, since the weights depend on how far the fade has come. check() thus tests
    // that the values fit the weights, not the weights themselves.
    QList<qreal> shares() const override { return m_selector->weights(); }

private:
    FrameClock m_clock;
    QSelectorNode *m_selector;
    bool m_fading;
};

// Four leaves in a blend space at 0.5 between its first two points: a frame drives the two in
// the mix, as a synchronizing space does. Over 2 or 32 leaves, a frame drives them all.
class SpaceScene : public TreeScene
{
public:
    SpaceScene(std::unique_ptr<QObject> root, const SceneSetup &setup)
        : TreeScene(std::move(root), setup), m_space(m_root->findChild<QBlendSpaceNode *>())
    {
        // Drops leaf2 and leaf3 from the frame loop only; the nodes remain in the document and
        // remain sources of the space.
        if (setup.approach == Approach::Space)
            m_leaves.resize(2);
    }
    // One weight for each source, in the order of the leaves and hence of the timelines.
    QList<qreal> shares() const override { return m_space->weights(); }

private:
    QBlendSpaceNode *m_space;
};

// Each frame plays the leaves from the frame before, as a synchronizing space drives them, so
// a marker is reached whenever a frame passes it.
class MarkedScene : public TreeScene
{
public:
    using TreeScene::TreeScene;
    void frame(qreal frame) override
    {
        for (QTimelineAnimationNode *leaf : m_leaves) {
            // The drive comes first, as it sets the stretch in which markers can be reached. The
            // markers are at 25 and 75: frames 1, 8.31, 15.62 and 22.93 pass none, and the next,
            // 30.24, passes the one at 25.
            leaf->driveFrame(frame, 0);
            leaf->reachDrivenMarkers();
        }
    }
};

// A 2D space whose value circles inside the hull by a small step each frame, across the
// triangles' edges; the frame is its phase, so the space drives the leaves in the mix.
class PlaneScene : public QmlScene
{
public:
    // The warm-up calls this class's own frame(). It leaves m_tick at 126, whose remainder is 0,
    // so measured frames start at the same point of the circle as the warm-up did.
    PlaneScene(std::unique_ptr<QObject> root, const SceneSetup &setup)
        : QmlScene(std::move(root), setup), m_space(m_root->findChild<QBlendSpace2DNode *>())
    {
        // Once around the circle, so that each leaf on the way has sampled and each pair of
        // tables in the mix was compared once: the first use of each costs more than a frame.
        for (int tick = 0; tick < Circle; ++tick)
            frame(50);
    }

    void frame(qreal frame) override
    {
        // A step is 2π/126, about 0.05 radians, which on a radius of 0.3 moves the value by about
        // 0.015. Tick 1 gives roughly (0.7996, 0.5150).
        const qreal angle = 2 * M_PI * (++m_tick % Circle) / Circle;
        m_space->setValue(QPointF(0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)));
        // The timelines run from 0 to 100, so frame 50 is phase 0.5.
        m_space->setPhase(frame / 100);
    }
    // The value moves each frame and the weights with it, so they have to be read from the node
    // after the frame that is checked.
    QList<qreal> shares() const override { return m_space->weights(); }

private:
    static constexpr int Circle = 126;
    QBlendSpace2DNode *m_space;
    int m_tick = 0;
};

// The two-leaf tree under a one-shot at rest: a frame drives the tree's two leaves, and the
// shot's leaf stands, with no share in what the targets show.
class ShotScene : public TreeScene
{
public:
    ShotScene(std::unique_ptr<QObject> root, const SceneSetup &setup)
        : TreeScene(std::move(root), setup)
    {
        // The third leaf belongs to the shot and is left where it stands.
        m_leaves.resize(2);
    }
    // Three entries, because check() evaluates all three timelines; the zero takes the shot's
    // value out of the sum.
    QList<qreal> shares() const override { return { 0.5, 0.5, 0 }; }
};

// A tree in no window writes once per frame on a posted event, delivered here as an
// application's event loop would.
class OnceScene : public TreeScene
{
public:
    using TreeScene::TreeScene;
    void frame(qreal frame) override
    {
        TreeScene::frame(frame);
        // Comes after both leaves are set, so one write covers the two. Without it the targets
        // would still show an earlier frame when check() reads them. The null receiver means
        // events for any object in this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
};

// The least a two-leaf tree must do: two evaluations and two writes through properties
// resolved once, as each leaf's update writes the output once.
class FloorScene : public QmlScene
{
public:
    using QmlScene::QmlScene;
    void frame(qreal frame) override
    {
        const QList<QQuickKeyframeGroup *> &first = m_groups[0];
        const QList<QQuickKeyframeGroup *> &second = m_groups[1];
        for (size_t index = 0; index < m_targets.size(); ++index) {
            // The second write replaces the first, so the targets end with timeline 1's values,
            // and m_lastWins makes check() expect just those.
            m_targets[index].write(first[index]->evaluate(frame));
            m_targets[index].write(second[index]->evaluate(frame));
        }
    }
};

} // namespace

// Gives names such as tree:mix:256, or tree:mix:256:one for one property per target. The name is
// the key of the results, the argument of the child process and the base of its output file, so
// parse() must be able to read it back.
QString SceneSetup::name() const
{
    return QStringLiteral("%1:%2:%3%4")
        .arg(approachNames[int(approach)], typeNames[int(types)])
        .arg(count)
        .arg(perTarget == 1 ? QStringLiteral(":one") : QString());
}

bool SceneSetup::parse(const QString &text, SceneSetup *setup)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // Three parts, or four when the last one is the word one.
    if (parts.size() != 3 && (parts.size() != 4 || parts[3] != QLatin1String("one")))
        return false;
    // QString compares with each array entry by its text, not by pointer, and the position found
    // becomes the enumerator's value.
    const auto approach = std::find(std::begin(approachNames), std::end(approachNames), parts[0]);
    const auto types = std::find(std::begin(typeNames), std::end(typeNames), parts[1]);
    if (approach == std::end(approachNames) || types == std::end(typeNames))
        return false;
    *setup = { Approach(approach - std::begin(approachNames)),
               Types(types - std::begin(typeNames)), parts[2].toInt() };
    // perTarget kept its default in the assignment above, and the suffix is the only way to change
    // it.
    if (parts.size() == 4)
        setup->perTarget = 1;
    // toInt() gives 0 for text that is not a number, so that is refused here as well. *setup has
    // been overwritten by then and is of no use after a false result.
    return setup->count > 0;
}

// Builds the document, creates its objects and wraps them in the class that knows how to drive the
// approach. The scene returned owns the objects; on an error in the document *error holds the
// component's messages.
std::unique_ptr<Scene> Scene::create(QQmlEngine &engine, const SceneSetup &setup, QString *error)
{
    if (setup.types == Types::Character)
        return createCharacterScene(engine, setup, error);
    if (setup.types == Types::Walker)
        return createWalkerScene(engine, setup, error);
    QQmlComponent component(&engine);
    component.setData(document(setup).toUtf8(), QUrl(QStringLiteral("scene.qml")));
    const bool apart = groupsApart(setup.approach);
    // beginCreate() stops before the objects are completed, which leaves room to add the groups;
    // create() goes through to the end at once.
    std::unique_ptr<QObject> root(apart ? component.beginCreate(engine.rootContext())
                                        : component.create());
    if (!root) {
        *error = component.errorString();
        return nullptr;
    }
    if (apart) {
        // All timelines need their groups before completeCreate(), since that call completes the
        // timelines.
        for (int number = 0; number < timelineCount(setup.approach); ++number)
            addGroups(root.get(), setup, number);
        component.completeCreate();
    }
    switch (setup.approach) {
    case Approach::Direct:
    case Approach::Hand:
        return std::make_unique<TimelineScene>(std::move(root), setup);
    // These four differ only in their documents: setting each leaf's frame is all that they need.
    case Approach::Tree:
    case Approach::DeepTree:
    case Approach::Layer:
    case Approach::Leaf:
        return std::make_unique<TreeScene>(std::move(root), setup);
    case Approach::Space:
    case Approach::Space2:
    case Approach::Space32:
        return std::make_unique<SpaceScene>(std::move(root), setup);
    case Approach::Floor:
        return std::make_unique<FloorScene>(std::move(root), setup);
    case Approach::Selector:
    case Approach::FadingSelector:
    case Approach::Select16:
        return std::make_unique<SelectorScene>(std::move(root), setup);
    case Approach::Once:
        return std::make_unique<OnceScene>(std::move(root), setup);
    case Approach::Marked:
        return std::make_unique<MarkedScene>(std::move(root), setup);
    case Approach::Shot:
        return std::make_unique<ShotScene>(std::move(root), setup);
    case Approach::Plane4:
    case Approach::Plane64:
        return std::make_unique<PlaneScene>(std::move(root), setup);
    // With the walker's types this approach has already returned above; the generated documents
    // have no scene for it.
    case Approach::Inspected:
        break;
    }
    return nullptr;
}
