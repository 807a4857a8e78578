// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testnodes.h"

#include <qadditiveanimationnode.h>
#include <qblendanimationnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qbindingstorage.h>
#include <QtCore/qdatastream.h>
#include <QtCore/qdir.h>
#include <QtCore/qeasingcurve.h>
#include <QtCore/qproperty.h>
#include <QtCore/qvariantanimation.h>
#include <QtCore/private/qvariantanimation_p.h>
#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>
#include <QtQml/private/qqmlproperty_p.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlexpression.h>
#include <QtQml/qqmllist.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <functional>
#include <memory>
#include <vector>

// A tree over two Timelines of every blended type and easing, run in lock step with a twin
// scene: every table entry of the leaves must be what the groups' own evaluate() gives, and
// every property that the tree writes must end as a plain QQmlProperty::write of the tree's
// output leaves it in the twin, bit for bit, with as many change signals and the same bindings.

// A C++ property with a binding of its own. Its setter keeps the binding: only the engine's
// write removes it.
class Gauge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal level READ level WRITE setLevel NOTIFY levelChanged BINDABLE bindableLevel)

public:
    qreal level() const { return m_level; }
    // setValueBypassingBindings() stores the value without dropping a binding and without telling
    // anyone, so notify() has to follow it: that is what emits levelChanged. The signal goes out
    // on every call, even for an equal value, so a surplus write of this property shows in the
    // change counts.
    void setLevel(qreal level)
    {
        m_level.setValueBypassingBindings(level);
        m_level.notify();
    }
    // Lets the test install a C++ binding with setBinding(), and lets hasBinding() ask through the
    // meta-property whether one is left.
    QBindable<qreal> bindableLevel() { return &m_level; }

Q_SIGNALS:
    void levelChanged();

private:
    // The macro ties the property to levelChanged, so a notify(), or a new result of its binding,
    // emits the signal.
    Q_OBJECT_BINDABLE_PROPERTY(Gauge, qreal, m_level, &Gauge::levelChanged)
};

// A keyframe that evaluates otherwise than the base class.
class HalvingKeyframe : public QQuickKeyframe
{
    Q_OBJECT

public:
    using QQuickKeyframe::QQuickKeyframe;
    // Runs the base class's interpolation and halves the result if it is a double, so a base value
    // of 10 comes out as 5; other types pass unchanged. A leaf that worked out the segment by
    // itself, without this virtual call, would be off by a factor of two on the property halved.r.
    QVariant evaluate(QQuickKeyframe *pre, qreal frame, int userType) const override
    {
        const QVariant value = QQuickKeyframe::evaluate(pre, frame, userType);
        return value.metaType().id() == QMetaType::Double ? QVariant(value.toDouble() / 2) : value;
    }
};

namespace {

// One row of the table that both the scene's declarations and the timelines' groups are generated
// from: a QML type, the name of a property of that type, and the text of a value for it.
struct Kind
{
    const char *type;
    const char *property;
    // Turns a seed into a QML expression. The rows give lambdas without captures, which convert to
    // plain function pointers, so the same seed gives the same text.
    QString (*literal)(int seed);
};

QString number(double value)
{
    // Seventeen significant digits bring a double back unchanged when the text is parsed: 0.1 is
    // written as 0.10000000000000001. Fewer digits could move the keyframe values away from the
    // intended ones.
    return QString::number(value, 'g', 17);
}

// The order of the rows matters. timeline() picks rows 0, 2 and 6 by index, and since there are
// twelve rows, the group for row k of target number n (from 0) stands at index 12 * n + k, which
// the test's steps count on. A row added or moved shifts those indices.
const Kind kinds[] = {
    { "real", "r", [](int s) { return number(s * 13.7 - 40.25); } },
    { "real", "rAsInt", [](int s) { return QString::number(s * 3 - 7); } },
    { "int", "i", [](int s) { return QString::number(s * 7 - 20); } },
    { "color", "c",
      [](int s) {
          // The remainders keep each channel within 0 to 1 and alpha within 0.25 to 1. Seed 9
          // gives red 2/6, green 4/4, blue 0 and alpha 0.25 + 1/4 = 0.5.
          return QStringLiteral("Qt.rgba(%1, %2, %3, %4)")
              .arg(number((s % 7) / 6.0), number((s % 5) / 4.0), number((s % 3) / 2.0),
                   number(0.25 + (s % 4) / 4.0));
      } },
    { "color", "cAsName",
      [](int s) {
          // A colour given as a string. The factor runs from 1 to 7, and 7 * 0x102030 = 0x70e150
          // still fits the six digits; seed 1 gives "#204060".
          return QStringLiteral("\"#%1\"").arg(0x102030 * (s % 7 + 1), 6, 16, QLatin1Char('0'));
      } },
    { "vector2d", "v2",
      [](int s) {
          return QStringLiteral("Qt.vector2d(%1, %2)").arg(number(s * 1.5), number(-s));
      } },
    { "vector3d", "v3",
      [](int s) {
          return QStringLiteral("Qt.vector3d(%1, %2, %3)")
              .arg(number(s * 0.1), number(s - 3), number(2.5 * s));
      } },
    { "vector4d", "v4",
      [](int s) {
          // Seeds start at 1 or above, so the last component never divides by zero.
          return QStringLiteral("Qt.vector4d(%1, %2, %3, %4)")
              .arg(number(s), number(s * 0.3), number(-s * 0.7), number(1.0 / (s + 1)));
      } },
    { "quaternion", "q",
      [](int s) {
          // These are not unit quaternions: seed 1 gives (0.9, 0.2, 0, 0.05). The comparison
          // covers what interpolation makes of such values too.
          return QStringLiteral("Qt.quaternion(%1, %2, %3, %4)")
              .arg(number(1 - s * 0.1), number(s * 0.2), QStringLiteral("0"), number(s * 0.05));
      } },
    { "point", "p",
      [](int s) {
          return QStringLiteral("Qt.point(%1, %2)").arg(number(s * 2.25), number(10 - s));
      } },
    { "size", "sz",
      [](int s) { return QStringLiteral("Qt.size(%1, %2)").arg(number(s + 0.5), number(s * 4)); } },
    { "rect", "rc",
      [](int s) {
          return QStringLiteral("Qt.rect(%1, %2, %3, %4)")
              .arg(number(s), number(-s), number(s * 3.5), QStringLiteral("8"));
      } },
};

// Groups over every kind of four objects, and over the special targets; the frames of the two
// timelines differ, so the leaves stand in different segments.
QString timeline(const char *id, const QList<double> &frames, int seed)
{
    QString text = QStringLiteral(
                       "    Timeline { id: %1; objectName: \"%1\"; startFrame: 0; endFrame: 100\n")
                       .arg(QLatin1String(id));
    // Appends one KeyframeGroup with a keyframe for each of the frames. The seed is captured by
    // reference and runs on from group to group, so no two keyframes of a timeline share one: with
    // four frames and a first seed of 1, the first group takes seeds 1 to 4 and the next 5 to 8.
    const auto group = [&](const QString &target, const QString &property, QString (*literal)(int),
                           const char *keyframe = "Keyframe") {
        text += QStringLiteral("        KeyframeGroup { target: %1; property: \"%2\"\n")
                    .arg(target, property);
        for (double frame : frames)
            text += QStringLiteral("            %1 { frame: %2; value: %3 }\n")
                        .arg(QLatin1String(keyframe), number(frame), literal(seed++));
        text += QStringLiteral("        }\n");
    };
    // These groups come first and in this order, which fixes their indices: 0 to 11 are on t1, 12
    // to 23 on t2, 24 to 35 on t3 and 36 to 47 on t4. Groups for special targets belong after
    // them, or the steps would change other groups than they mean to.
    for (const char *target : { "t1", "t2", "t3", "t4" }) {
        for (const Kind &kind : kinds)
            group(QLatin1String(target), QLatin1String(kind.property), kind.literal);
    }
    const auto real = kinds[0].literal;
    const auto integer = kinds[2].literal;
    // A property inside a value type, reached by a dotted path. The literal stays between 8 and
    // 27, so the pixel size is positive.
    group(QStringLiteral("label"), QStringLiteral("font.pixelSize"),
          [](int s) { return QString::number(8 + s % 20); });
    // An enumeration property: the shift gives 1, 2 or 4, the values of left, right and
    // horizontally centred alignment.
    group(QStringLiteral("label"), QStringLiteral("horizontalAlignment"),
          [](int s) { return QString::number(1 << (s % 3)); });
    // The alias leads to inner.x, which the scene binds to the driver, so a write through the
    // alias has a binding to deal with at its far end.
    group(QStringLiteral("aliasHolder"), QStringLiteral("aliasedX"), real);
    group(QStringLiteral("behaved"), QStringLiteral("x"), real);
    group(QStringLiteral("gauge"), QStringLiteral("level"), real);
    group(QStringLiteral("bound"), QStringLiteral("r"), real);
    group(QStringLiteral("bound"), QStringLiteral("i"), integer);
    // The group takes a vector named by a dotted path for a real.
    group(QStringLiteral("nested"), QStringLiteral("inner.v3"), kinds[6].literal);
    group(QStringLiteral("t1"), QStringLiteral("r"), real); // a later group wins
    // The one group whose keyframes override evaluate().
    group(QStringLiteral("halved"), QStringLiteral("r"), real, "HalvingKeyframe");
    // A group without a target. expectedValues() passes over it, so an entry that a leaf made of
    // it would find nothing to match.
    text += QStringLiteral(
        "        KeyframeGroup { property: \"r\"; Keyframe { frame: 5; value: 1 } }\n");
    text += QStringLiteral("    }\n");
    return text;
}

QString scene()
{
    QString text = QStringLiteral(
        "import QtQuick\nimport QtQuick.Timeline\nimport Morvane\nimport MorvaneTest\n"
        "Item {\n    id: root\n    property real driver: 3\n");
    // Each object declares all the properties of the table, so a step can move a group from one of
    // them to another and still find its property there. The object name repeats the id because
    // the test finds objects, and their twins, by object name.
    for (const char *name : { "t1", "t2", "t3", "t4", "bound", "halved" }) {
        text += QStringLiteral("    QtObject { id: %1; objectName: \"%1\"\n")
                    .arg(QLatin1String(name));
        for (const Kind &kind : kinds)
            text += QStringLiteral("        property %1 %2\n")
                        .arg(QLatin1String(kind.type), QLatin1String(kind.property));
        // No group is on r2 at first; the "property" step moves groups onto it.
        text += QStringLiteral("        property real r2\n    }\n");
    }
    // The special targets. Label, inner and bound carry bindings that the first write meets,
    // behaved sends its writes through a Behavior, and odd declares r as a colour and c as a real,
    // the other way round from the table.
    text += QStringLiteral(
        "    Text { id: label; objectName: \"label\"; font.pixelSize: root.driver * 4 }\n"
        "    Item { id: aliasHolder; objectName: \"aliasHolder\"; property alias aliasedX: "
        "inner.x\n"
        "        Item { id: inner; objectName: \"inner\"; x: root.driver * 5 } }\n"
        "    Item { id: behaved; objectName: \"behaved\"\n"
        "        Behavior on x { objectName: \"behavior\"; NumberAnimation { duration: 1000 } } }\n"
        "    Gauge { id: gauge; objectName: \"gauge\" }\n"
        "    QtObject { id: odd; objectName: \"odd\"; property color r; property real c }\n"
        "    QtObject { id: nested; objectName: \"nested\"\n"
        "        property QtObject inner: QtObject { objectName: \"nestedInner\"; property "
        "vector3d v3 } }\n"
        "    Component.onCompleted: { bound.r = Qt.binding(() => root.driver * 2); bound.i = "
        "Qt.binding(() => root.driver + 1) }\n"
        "    TimelineAnimation { id: animationA; objectName: \"animationA\"; from: 0; to: 100; "
        "duration: 1000 }\n"
        "    TimelineAnimation { id: animationB; objectName: \"animationB\"; from: 0; to: 100; "
        "duration: 1000 }\n"
        "    TimelineAnimationNode { id: leafA; objectName: \"leafA\"; timeline: timelineA; "
        "animation: animationA }\n"
        "    TimelineAnimationNode { id: leafB; objectName: \"leafB\"; timeline: timelineB; "
        "animation: animationB }\n"
        "    BlendAnimationNode { id: blend; objectName: \"blend\"; source1: leafA; source2: "
        "leafB; weight: 0.3 }\n");
    // The seeds of the two timelines do not overlap: the first uses 1 to 232, for 58 groups of
    // four keyframes, and the second starts at 500. Its key frames 10, 50 and 90 fall between
    // those of the first.
    text += timeline("timelineA", { 0, 30, 70, 100 }, 1);
    text += timeline("timelineB", { 10, 50, 90 }, 500);
    return text + QStringLiteral("}\n");
}

// The bits of a value and its type.
QByteArray bits(const QVariant &value)
{
    // The type name leads, so that an int 1 and a real 1 differ although they compare equal as
    // numbers. An invalid value is the bare colon.
    QByteArray bytes = value.metaType().name();
    bytes += ':';
    // Enumerations are compared by their number, without going through stream operators.
    if (value.metaType().flags().testFlag(QMetaType::IsEnumeration)) {
        bytes += QByteArray::number(value.toLongLong());
    } else if (value.isValid()) {
        // Append keeps the type name that is already in the array; plain WriteOnly would truncate
        // it.
        QDataStream stream(&bytes, QIODevice::Append);
        // Single precision would round doubles on their way into the bytes and hide a difference
        // in their last bits. Floats widen to double without loss.
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        if (!value.metaType().save(stream, value.constData()))
            bytes += "unsaved";
    }
    return bytes;
}

// The test's way into a node's table that does not hand it out (which would change how the
// node samples).
struct TablePeek : QBlendTreeNode
{
    static const QHash<QQmlProperty, QVariant> &of(const QBlendTreeNode *node)
    {
        // No TablePeek object is ever made; the derived type only brings frameDataOf() within
        // reach. The caller gets a reference rather than a copy, since a copy would share the hash
        // and make the node's next change to it detach.
        return frameDataOf(node);
    }
};

QString keyName(const QQmlProperty &key)
{
    // Built from the object name rather than the address, so that a property has the same name in
    // the tree's scene and in its twin. A key whose object is gone is still printable.
    return (key.object() ? key.object()->objectName() : QStringLiteral("<dead>")) + QLatin1Char('.')
        + key.name();
}

// What a leaf may hold, by property: each targeted group's evaluate() at the frame, the later
// group winning. The leaf keys an alias by the property it names, and leaves out groups whose
// values cannot be written.
QHash<QString, QString> expectedValues(QQuickTimeline *timeline, qreal frame)
{
    QHash<QString, QString> values;
    // The list reference reads the groups in their order in the timeline, on which the rule for
    // several groups on one property depends.
    QQmlListReference groups(timeline, "keyframeGroups");
    for (qsizetype i = 0; i < groups.count(); ++i) {
        auto *group = qobject_cast<QQuickKeyframeGroup *>(groups.at(i));
        if (!group || !group->target())
            continue;
        // Going through QQmlProperty gives the name the same form as the leaf's own keys, so both
        // sides can be looked up by keyName().
        QString name = keyName(QQmlProperty(group->target(), group->property()));
        // Only Qt's private API resolves an alias to the property it names.
#ifndef MORVANE_PUBLIC_QT_API_ONLY
        if (name == QLatin1String("aliasHolder.aliasedX"))
            name = QStringLiteral("inner.x");
#endif
        // insert() replaces an earlier entry, which is how the later group wins: t1.r is targeted
        // by group 0 and again by group 56, and the value of group 56 is the one that stays. The
        // value comes from the group's own evaluate(), not from anything the leaf has computed.
        values.insert(name, QString::fromLatin1(bits(group->evaluate(frame)).toHex()));
    }
    return values;
}

// Every entry of the leaf's table is what the group gives.
void sameAsGroups(const QHash<QQmlProperty, QVariant> &table,
                  const QHash<QString, QString> &expected, const QByteArray &where)
{
    // Without a lower bound, an empty table would pass the loop below untested. A failed check
    // returns from this function only, so the caller has to ask QTest::currentTestFailed().
    QVERIFY2(table.size() >= 40, where.constData());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString name = keyName(it.key());
        const QString value = QString::fromLatin1(bits(it.value()).toHex());
        // A key that no group accounts for fails as well: value() then gives an empty string,
        // while bits() has at least its colon. The reverse is not checked here, as a leaf may
        // leave groups out.
        QVERIFY2(expected.value(name) == value,
                 qPrintable(QStringLiteral("%1: %2 = %3 against %4")
                                .arg(QLatin1String(where), name, value, expected.value(name))));
    }
}

bool hasBinding(const QQmlProperty &property)
{
    // Finds a QML binding, which the engine keeps apart from the property's own storage.
    if (QQmlPropertyPrivate::binding(property))
        return true;
    // A bindable property holds its binding in its own storage, where the look-up above need not
    // see it, so it is asked directly.
    const QMetaProperty meta = property.property();
    return meta.isBindable() && meta.bindable(property.object()).hasBinding();
}

// Every written property of a scene: value, change signals and whether a binding is left.
class SceneLog
{
public:
    // Two logs built over the two scenes list the same properties in the same order, so their
    // lines can be compared one to one. Counting starts here: whatever changed while a scene was
    // being created is not in the counts.
    explicit SceneLog(QObject *root) : m_root(root)
    {
        for (const char *name : { "t1", "t2", "t3", "t4", "bound", "halved" }) {
            for (const Kind &kind : kinds)
                watch(name, kind.property);
            watch(name, "r2");
        }
        watch("label", "font.pixelSize");
        watch("label", "horizontalAlignment");
        // The alias and the property behind it are both watched, so a write that changes the value
        // but skips one of the two signals shows.
        watch("aliasHolder", "aliasedX");
        watch("inner", "x");
        watch("behaved", "x");
        // The Behavior animates x over time, so x alone does not tell what was written;
        // targetValue does.
        watch("behavior", "targetValue");
        watch("gauge", "level");
        // Nothing targets these two until the "target" step moves groups onto them.
        watch("odd", "r");
        watch("odd", "c");
        watch("nestedInner", "v3");
    }

    QStringList entries() const
    {
        QStringList log;
        for (qsizetype i = 0; i < m_properties.size(); ++i) {
            const QQmlProperty &property = m_properties.at(i);
            // The count is the total since the log was made. A surplus or missing signal therefore
            // keeps showing in later frames, and the first frame that reports it is the one that
            // caused it.
            log.append(
                QStringLiteral("%1 = %2, %3 changes%4")
                    .arg(keyName(property), QString::fromLatin1(bits(property.read()).toHex()))
                    .arg(m_spies.at(i)->count())
                    .arg(hasBinding(property) ? QStringLiteral(", bound") : QString()));
        }
        return log;
    }

private:
    void watch(const char *object, const char *name)
    {
        QObject *target = m_root->findChild<QObject *>(QLatin1String(object));
        // A failed check leaves this function but not the constructor: the property is then absent
        // from the log, and the test is already marked as failed.
        QVERIFY2(target, object);
        const QQmlProperty property(target, QLatin1String(name));
        QVERIFY2(property.isValid(), name);
        const QMetaObject *meta = target->metaObject();
        // A value type's members have no signal of their own; the property that holds them has.
        // For "font.pixelSize" the head is "font", and its signal is the one to count.
        const QByteArray head = QByteArray(name).split('.').constFirst();
        const QMetaMethod notify = meta->property(meta->indexOfProperty(head)).notifySignal();
        // The two lists grow together, because entries() pairs a property with its spy by index.
        // The spies sit behind pointers since a QSignalSpy can be neither copied nor moved.
        m_properties.append(property);
        m_spies.push_back(std::make_unique<QSignalSpy>(target, notify));
    }

    // Not owned, and used only while the constructor runs. The spies and properties refer to
    // objects below it.
    QObject *m_root;
    QList<QQmlProperty> m_properties;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Reports the first line where the logs part.
void same(const QStringList &actual, const QStringList &expected, const QByteArray &where)
{
    for (qsizetype i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const QString a = actual.value(i, QStringLiteral("<none>"));
        const QString e = expected.value(i, QStringLiteral("<none>"));
        QVERIFY2(a == e,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(QLatin1String(where), a, e)));
    }
}

// Puts back, when it goes, the interpolator that was Qt's for T when it was made.
template<typename T> struct KeptInterpolator
{
    using Typed = QVariant (*)(const T &, const T &, qreal);
    // Qt hands interpolators out with their argument types erased. The function is cast back to
    // its typed form because registering it again takes that form.
    const Typed kept = reinterpret_cast<Typed>(
        reinterpret_cast<void (*)()>(QVariantAnimationPrivate::getInterpolator(qMetaTypeId<T>())));
    // Runs on every way out of the test function, also when a failed check returns early.
    ~KeptInterpolator() { qRegisterAnimationInterpolator<T>(kept); }
};

// An application's own interpolator, which replaces Qt's from the moment it is registered.
template<typename T> QVariant snapped(const T &from, const T &to, qreal progress)
{
    // A jump that linear interpolation cannot be mistaken for: between 10 and 20, progress 0.3
    // gives 10 where Qt's own gives 13, and progress 0.5 already gives 20.
    return QVariant::fromValue(progress < 0.5 ? from : to);
}

} // namespace

class tst_KeyframeEvaluation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameAsTimelineAndPlainWrites();
    void mixingInPlaceSameAsGeneralPath();
    void bindingSetBetweenFrames_data();
    void bindingSetBetweenFrames();

private:
    template<typename T> T *child(QObject *root, const char *name)
    {
        // Searches all descendants but not the root itself. The result is null if the name is
        // unknown or the object is of another type, so a wrong name surfaces at the caller.
        return root->findChild<T *>(QLatin1String(name));
    }
};

void tst_KeyframeEvaluation::initTestCase()
{
    // The scenes import MorvaneTest, so both types have to be registered before the first
    // component is loaded.
    qmlRegisterType<Gauge>("MorvaneTest", 1, 0, "Gauge");
    qmlRegisterType<HalvingKeyframe>("MorvaneTest", 1, 0, "HalvingKeyframe");
}

namespace {

// Every easing type, with its parameters away from their defaults, and a bezier and a TCB spline.
QList<QEasingCurve> easingCurves()
{
    QList<QEasingCurve> curves;
    // The enumerators in this range are consecutive, 41 of them. The splines lie beyond it and
    // need segments before they describe a curve, so they are built separately below.
    for (int type = QEasingCurve::Linear; type <= QEasingCurve::OutInBounce; ++type) {
        QEasingCurve curve { QEasingCurve::Type(type) };
        // Odd enumerators are the In and InOut variants, even ones the Out and OutIn variants.
        // Only the former get parameters of their own, so the elastic, back and bounce curves are
        // covered both with set values and with defaults.
        if (type % 2) {
            curve.setAmplitude(1.3);
            curve.setPeriod(0.4);
            curve.setOvershoot(2.1);
        }
        curves.append(curve);
    }
    QEasingCurve bezier(QEasingCurve::BezierSpline);
    // The segments join at (0.5, 0.6), and the last one ends at (1, 1), where an easing curve has
    // to end.
    bezier.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.4, 0.1), QPointF(0.5, 0.6));
    bezier.addCubicBezierSegment(QPointF(0.6, 0.8), QPointF(0.9, 0.95), QPointF(1, 1));
    curves.append(bezier);
    QEasingCurve tcb(QEasingCurve::TCBSpline);
    tcb.addTCBSegment(QPointF(0, 0), 0.1, 0.2, -0.3);
    tcb.addTCBSegment(QPointF(0.4, 0.7), -0.2, 0.5, 0.1);
    tcb.addTCBSegment(QPointF(1, 1), 0, 0, 0);
    curves.append(tcb);
    return curves;
}

QList<QQuickKeyframe *> keyframesOf(QQuickKeyframeGroup *group)
{
    // Gives the keyframes in list order, which need not be the order of their frames. The result
    // is a separate list, so a step may clear or rebuild the group's list while holding it.
    QQmlListReference list(group, "keyframes");
    QList<QQuickKeyframe *> keyframes;
    for (qsizetype i = 0; i < list.count(); ++i)
        keyframes.append(qobject_cast<QQuickKeyframe *>(list.at(i)));
    return keyframes;
}

QQuickKeyframeGroup *groupAt(QQuickTimeline *timeline, int index)
{
    // The index counts groups in the order timeline() wrote them, for example 20 = 12 + 8 for the
    // quaternion of t2. The "group order" step swaps two groups of timelineB, after which those
    // two indices stand for each other's group.
    return qobject_cast<QQuickKeyframeGroup *>(
        QQmlListReference(timeline, "keyframeGroups").at(index));
}

QQuickKeyframe *newKeyframe(QQuickKeyframeGroup *group, qreal frame, const QVariant &value)
{
    // The group becomes the parent and so owns the keyframe, but the keyframe takes no part in
    // evaluation until the caller puts it in the group's list.
    auto *keyframe = new QQuickKeyframe(group);
    keyframe->setFrame(frame);
    keyframe->setValue(value);
    return keyframe;
}

} // namespace

void tst_KeyframeEvaluation::sameAsTimelineAndPlainWrites()
{
    // The interpolators registered by the last step are the process's: Qt's own come back for
    // the tests that follow.
    const KeptInterpolator<QPointF> point;
    const KeptInterpolator<double> real;
    const KeptInterpolator<QColor> color;
    const KeptInterpolator<QVector3D> vector;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Tree and twin are both created from this one component, so they start out alike and differ
    // only in who writes to them.
    component.setData(scene().toUtf8(),
                      QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/scene.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    std::unique_ptr<QObject> twin(component.create());
    QVERIFY2(twin, qPrintable(component.errorString()));
    // Both gauges get the same binding, and get it before the logs are made, so the signal from
    // installing it is not counted. Its setter would keep the binding; whether it is gone after
    // the first write thus depends on the way the write was made.
    for (QObject *scene : { root.get(), twin.get() }) {
        auto *gauge = child<Gauge>(scene, "gauge");
        gauge->bindableLevel().setBinding([] { return 4.5; });
    }
    // The twin samples nothing: its leaves lose their timelines.
    child<QTimelineAnimationNode>(twin.get(), "leafA")->setTimeline(nullptr);
    child<QTimelineAnimationNode>(twin.get(), "leafB")->setTimeline(nullptr);

    auto *timelineA = child<QQuickTimeline>(root.get(), "timelineA");
    auto *timelineB = child<QQuickTimeline>(root.get(), "timelineB");
    auto *leafA = child<QTimelineAnimationNode>(root.get(), "leafA");
    auto *leafB = child<QTimelineAnimationNode>(root.get(), "leafB");
    auto *blend = child<QBlendAnimationNode>(root.get(), "blend");
    QVERIFY(timelineA && timelineB && leafA && leafB && blend);

    const QList<QEasingCurve> curves = easingCurves();
    // Runs on across groups and timelines, so the curves are spread over the value types instead
    // of starting afresh in each group. The first timeline alone has more keyframes than there are
    // curves, so every curve is used.
    int next = 0;
    for (QQuickTimeline *timeline : { timelineA, timelineB }) {
        QQmlListReference groups(timeline, "keyframeGroups");
        QVERIFY(groups.count() >= 40);
        for (qsizetype i = 0; i < groups.count(); ++i) {
            for (QQuickKeyframe *keyframe :
                 keyframesOf(qobject_cast<QQuickKeyframeGroup *>(groups.at(i))))
                keyframe->setEasing(curves.at(next++ % curves.size()));
        }
    }

    // The twin is written as a plain write of the tree's output, after each output pass.
    const auto writeTwin = [&] {
        // The table is read without being handed out, then each entry is written through the
        // public QQmlProperty::write() to the object of the same name in the twin. An entry whose
        // object is gone, or has no counterpart, is skipped.
        const auto &table = TablePeek::of(blend);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            QObject *target = it.key().object();
            QObject *twinTarget
                = target ? twin->findChild<QObject *>(target->objectName()) : nullptr;
            if (twinTarget)
                QQmlProperty(twinTarget, it.key().name()).write(it.value());
        }
    };
    connect(blend, &QBlendTreeNode::frameDataChanged, twin.get(), writeTwin);
    // Both logs have to exist before the output is switched on, so that they count the signals of
    // the very first write.
    SceneLog treeLog(root.get());
    SceneLog twinLog(twin.get());
    blend->setOutputEnabled(true);
    // The first pass is made by hand, to pair with the write that switching the output on brings
    // about; later ones follow the signal.
    writeTwin();

    // Chosen around the key frames 0, 30, 70, 100 and 10, 50, 90: exactly on them, a few bits to
    // either side of 30, inside segments, before the first and after the last. The order jumps
    // back and forth, so a segment remembered from the previous frame is often the wrong one.
    const QList<qreal> frames = { 1,
                                  0,
                                  0.5,
                                  10,
                                  29.99999999999999,
                                  30,
                                  30.000000000000004,
                                  45.3,
                                  50,
                                  70,
                                  99.99,
                                  100,
                                  101,
                                  150,
                                  -5,
                                  12.75,
                                  63.1,
                                  89.999,
                                  90,
                                  91 };
    const auto run = [&](const char *step) {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            leafA->setCurrentFrame(frames.at(i));
            // The second leaf goes through the list backwards, so the two stand at different
            // frames: in the first round at 1 and 91, in the fourth at 10 and 63.1.
            leafB->setCurrentFrame(frames.at(frames.size() - 1 - i));
            // A leaf ignores a frame within qFuzzyCompare's tolerance of its own.
            const qreal frameA = leafA->currentFrame();
            const qreal frameB = leafB->currentFrame();
            const QByteArray where = QByteArray(step) + " at frames "
                + QByteArray::number(frameA, 'g', 17) + " and "
                + QByteArray::number(frameB, 'g', 17);
            // The leaves are checked before the targets, so a wrong sample is reported as such and
            // not as a wrong write.
            sameAsGroups(TablePeek::of(leafA), expectedValues(timelineA, frameA), "leafA " + where);
            sameAsGroups(TablePeek::of(leafB), expectedValues(timelineB, frameB), "leafB " + where);
            same(treeLog.entries(), twinLog.entries(), "targets " + where);
            // The helpers' failed checks return only from the helpers. Without this test the loop
            // would go on and report follow-on differences.
            if (QTest::currentTestFailed())
                return;
        }
    };

    // Each step changes the live scene and then runs through all the frames again. The changes add
    // up, so the order is part of the test: group indices, key frames and targets are as the
    // earlier steps left them. The interpolators come last because registering them affects the
    // whole process.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        { "first frames", [] {} },
        { "weights", [&] { blend->setWeight(0.75); } },
        { "values",
          [&] {
              // In timelineA these are the real, colour, vector3d and rect groups of t1 and the
              // quaternion groups of t2 and t4.
              for (int index : { 0, 3, 6, 11, 20, 44 }) {
                  const auto keyframes = keyframesOf(groupAt(timelineA, index));
                  // Gives the segment from 30 to 70 equal values at both ends; the next line makes
                  // the last keyframe repeat the first.
                  keyframes.at(1)->setValue(keyframes.at(2)->value());
                  keyframes.at(3)->setValue(keyframes.at(0)->value());
              }
          } },
        { "easing",
          [&] {
              // Takes every fifth group of the four plain targets and gives all its keyframes one
              // curve. With 43 curves, index 10 picks number (70 + 3) % 43 = 30.
              for (int index = 0; index < 48; index += 5) {
                  for (QQuickKeyframe *keyframe : keyframesOf(groupAt(timelineB, index)))
                      keyframe->setEasing(curves.at((index * 7 + 3) % curves.size()));
              }
          } },
        { "keyframe order",
          [&] {
              QQuickKeyframeGroup *group = groupAt(timelineA, 2);
              QQmlListReference list(group, "keyframes");
              // Taken before clear(), which empties the list that keyframesOf() reads. The
              // keyframes go back last first, with their frames unchanged, so list order and frame
              // order now disagree.
              QList<QQuickKeyframe *> keyframes = keyframesOf(group);
              list.clear();
              for (qsizetype i = keyframes.size() - 1; i >= 0; --i)
                  list.append(keyframes.at(i));
          } },
        { "group order",
          [&] {
              QQmlListReference groups(timelineB, "keyframeGroups");
              QList<QObject *> all;
              for (qsizetype i = 0; i < groups.count(); ++i)
                  all.append(groups.at(i));
              std::swap(all[0], all[all.size() - 3]); // t1.r against the later group on t1.r
              // The groups were copied to a list of their own before this call. After the swap the
              // group that used to come first on t1.r is the later of the two, so its values
              // should now win.
              groups.clear();
              for (QObject *group : all)
                  groups.append(group);
          } },
        { "target",
          [&] {
              // Group 0 moves from t1.r to t3.r, where group 24 comes later and wins, while t1.r
              // keeps the later group that was already on it.
              groupAt(timelineA, 0)->setTargetObject(child<QObject>(root.get(), "t3"));
              groupAt(timelineB, 1)->setTargetObject(child<QObject>(root.get(), "halved"));
              // Onto properties of other types: a real group onto a colour and back.
              groupAt(timelineA, 3)->setTargetObject(child<QObject>(root.get(), "odd"));
              // Group 12 is the real group of t2, and r is a colour on odd; the colour group moved
              // above meets a real property c there.
              groupAt(timelineB, 12)->setTargetObject(child<QObject>(root.get(), "odd"));
          } },
        { "property",
          [&] {
              // Group 12 leaves t2.r for a property that this timeline did not hold before, so the
              // leaf's table gains one key and loses another.
              groupAt(timelineA, 12)->setProperty(QStringLiteral("r2"));
              groupAt(timelineB, 13)
                  ->setProperty(QStringLiteral("r2")); // integer values onto another real
          } },
        { "append",
          [&] {
              // The new keyframe lies at 120, beyond the timeline's end frame of 100, so frames
              // 101 and 150 fall before and after it instead of both lying past the last keyframe.
              QQuickKeyframeGroup *group = groupAt(timelineA, 5);
              QQmlListReference(group, "keyframes")
                  .append(newKeyframe(group, 120, QVariant::fromValue(QVector2D(9, 9))));
              // Here the new keyframe belongs between those at 10 and 50 although it is appended
              // at the end of the list.
              QQuickKeyframeGroup *other = groupAt(timelineB, 24);
              QQmlListReference(other, "keyframes").append(newKeyframe(other, 20, 77.5));
          } },
        { "replace",
          [&] {
              // The keyframe at 30 gives way to one at 40, so the boundary between the first two
              // segments moves along with the value.
              QQuickKeyframeGroup *group = groupAt(timelineA, 25);
              QQmlListReference(group, "keyframes").replace(1, newKeyframe(group, 40, -3.0));
          } },
        { "clear", [&] { QQmlListReference(groupAt(timelineB, 26), "keyframes").clear(); } },
        { "ties",
          [&] {
              // Moves the keyframe at 70 onto the one at 30, so that two keyframes share a frame
              // and their order decides which one counts.
              const auto keyframes = keyframesOf(groupAt(timelineA, 27));
              keyframes.at(2)->setFrame(keyframes.at(1)->frame());
              // A tie made by appending, at frame 50, and with a real among the keyframes of a
              // colour group.
              QQuickKeyframeGroup *group = groupAt(timelineB, 27);
              QQmlListReference(group, "keyframes").append(newKeyframe(group, 50, 12.0));
          } },
        { "frame moved past another",
          [&] { keyframesOf(groupAt(timelineA, 30)).at(1)->setFrame(85); } },
        { "frames moved and list sorted again",
          [&] {
              // Frame 0 becomes 60 and so passes the keyframe at 30; the append that follows then
              // changes the list itself, with a real among vector4d values.
              QQuickKeyframeGroup *group = groupAt(timelineA, 31);
              keyframesOf(group).at(0)->setFrame(60);
              QQmlListReference(group, "keyframes").append(newKeyframe(group, 95, 1.0));
          } },
        { "startFrame",
          [&] {
              // Frame -5 now lies inside timelineA, while frames 0, 0.5 and 1 lie before the start
              // of timelineB.
              timelineA->setStartFrame(-20);
              timelineB->setStartFrame(5);
          } },
        { "interpolator registered later",
          [] {
              // By now the leaves have sampled many times with the previous interpolators, so
              // anything they kept from those has to give way to the new ones. The
              // KeptInterpolator objects at the top put the old ones back.
              qRegisterAnimationInterpolator<QPointF>(snapped<QPointF>);
              // Over Qt's own, which the evaluation computes itself.
              qRegisterAnimationInterpolator<double>(snapped<double>);
              qRegisterAnimationInterpolator<QColor>(snapped<QColor>);
              qRegisterAnimationInterpolator<QVector3D>(snapped<QVector3D>);
          } },
    };
    for (const auto &[name, change] : steps) {
        change();
        run(name);
        // Later steps build on this one, so after a failure their results would mean little.
        if (QTest::currentTestFailed())
            return;
    }
}

namespace {

// Two leaves over the same properties, laid out alike, so that the nodes above them mix in
// place, and the same nodes over mirrors that take copies of the leaves' tables, which mix
// by the general path.
const char mirroredScene[] = R"(
import QtQuick
import QtQuick.Timeline
import Morvane
Item {
    QtObject {
        id: t
        property real r; property color c; property vector3d v; property int i
        property real s; property rect q; property quaternion o
    }
    Timeline {
        id: ta; startFrame: 0; endFrame: 100; enabled: false
        KeyframeGroup { target: t; property: "r"
            Keyframe { frame: 0; value: 1.5 } Keyframe { frame: 100; value: -40.25 } }
        KeyframeGroup { target: t; property: "c"
            Keyframe { frame: 0; value: "#10ff8020" } Keyframe { frame: 100; value: "#c0a03f" } }
        KeyframeGroup { target: t; property: "v"
            Keyframe { frame: 0; value: Qt.vector3d(1, 2, 3) }
            Keyframe { frame: 100; value: Qt.vector3d(-7.5, 0.25, 9) } }
        KeyframeGroup { target: t; property: "i"
            Keyframe { frame: 0; value: 3 } Keyframe { frame: 100; value: -17 } }
        KeyframeGroup { target: t; property: "s"
            Keyframe { frame: 0; value: 1e-9 } Keyframe { frame: 100; value: 3e7 } }
        KeyframeGroup { target: t; property: "q"
            Keyframe { frame: 0; value: Qt.rect(0, 0, 10, 10) }
            Keyframe { frame: 100; value: Qt.rect(-5, 7, 100, 3) } }
        KeyframeGroup { target: t; property: "o"
            Keyframe { frame: 0; value: Qt.quaternion(1, 0, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.5, 0.5, 0.5, 0.5) } }
    }
    Timeline {
        id: tb; startFrame: 0; endFrame: 100; enabled: false
        KeyframeGroup { target: t; property: "r"
            Keyframe { frame: 0; value: 12 } Keyframe { frame: 100; value: 0.125 } }
        KeyframeGroup { target: t; property: "c"
            Keyframe { frame: 0; value: "#2040ff" } Keyframe { frame: 100; value: "#80ffffff" } }
        KeyframeGroup { target: t; property: "v"
            Keyframe { frame: 0; value: Qt.vector3d(0, -1, 0.5) }
            Keyframe { frame: 100; value: Qt.vector3d(4, 4, -4) } }
        KeyframeGroup { target: t; property: "i"
            Keyframe { frame: 0; value: -2 } Keyframe { frame: 100; value: 40 } }
        KeyframeGroup { target: t; property: "s"
            Keyframe { frame: 0; value: -3e-7 } Keyframe { frame: 100; value: 1 } }
        KeyframeGroup { target: t; property: "q"
            Keyframe { frame: 0; value: Qt.rect(3, 3, 1, 1) }
            Keyframe { frame: 100; value: Qt.rect(0, -9, 20, 40) } }
        KeyframeGroup { target: t; property: "o"
            Keyframe { frame: 0; value: Qt.quaternion(0, 1, 0, 0) }
            Keyframe { frame: 100; value: Qt.quaternion(0.7, 0, 0.7, 0) } }
    }
    TimelineAnimation { id: aa; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: ab; from: 0; to: 100; duration: 1000 }
    TimelineAnimationNode { id: leafA; objectName: "leafA"; timeline: ta; animation: aa }
    TimelineAnimationNode { id: leafB; objectName: "leafB"; timeline: tb; animation: ab }
    BlendAnimationNode { objectName: "blend"; source1: leafA; source2: leafB; weight: 0.3 }
    AdditiveAnimationNode { objectName: "layer"; base: leafA; additive: leafB; weight: 0.7 }
}
)";

// Every entry in its type and bits, in the table's order.
QStringList entriesOf(const QHash<QQmlProperty, QVariant> &table)
{
    // Not sorted on purpose of comparison: two tables that iterate in different orders give
    // different lists. The property name is enough as a key here, since all groups target the same
    // object.
    QStringList entries;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        entries.append(it.key().name() + u'=' + QString::fromLatin1(bits(it.value()).toHex()));
    return entries;
}

} // namespace

void tst_KeyframeEvaluation::mixingInPlaceSameAsGeneralPath()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(mirroredScene, QUrl::fromLocalFile(QDir::currentPath() + "/mirrored.qml"));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *leafA = child<QTimelineAnimationNode>(root.get(), "leafA");
    auto *leafB = child<QTimelineAnimationNode>(root.get(), "leafB");
    auto *blend = child<QBlendAnimationNode>(root.get(), "blend");
    auto *layer = child<QAdditiveAnimationNode>(root.get(), "layer");
    QVERIFY(leafA && leafB && blend && layer);

    // Declared before the nodes that use them as sources, so that they are destroyed after those
    // nodes.
    TestLeaf mirrorA;
    TestLeaf mirrorB;
    QBlendAnimationNode mirroredBlend;
    mirroredBlend.setSource1(&mirrorA);
    mirroredBlend.setSource2(&mirrorB);
    // Weights are read from the scene's nodes, so a change to the QML text cannot leave the two
    // pairs mixing differently.
    mirroredBlend.setWeight(blend->weight());
    QAdditiveAnimationNode mirroredLayer;
    mirroredLayer.setBase(&mirrorA);
    mirroredLayer.setAdditive(&mirrorB);
    mirroredLayer.setWeight(layer->weight());
    // Copies of their own, so that the leaves keep updating their tables in place.
    const auto mirror = [](TestLeaf &leaf, const QBlendTreeNode *node) {
        FrameData copy = TablePeek::of(node);
        // Copying a QHash only shares its data. Left shared, the leaf's next update would have to
        // detach its own table, and the blend under test would no longer mix in place.
        copy.detach();
        leaf.publish(copy);
    };
    // The leaves run in opposite directions, at 10 and 90 for example, and meet at 50. The last
    // frame goes back from 100 to 20.
    for (const qreal frame : { 0.0, 10.0, 33.3, 50.0, 71.125, 99.0, 100.0, 20.0 }) {
        leafA->setCurrentFrame(frame);
        leafB->setCurrentFrame(100 - frame);
        mirror(mirrorA, leafA);
        mirror(mirrorB, leafB);
        // One entry for each of the seven groups, which also rules out that the comparisons below
        // pass on empty tables.
        QCOMPARE(TablePeek::of(leafA).size(), 7);
        QCOMPARE(entriesOf(TablePeek::of(blend)), entriesOf(TablePeek::of(&mirroredBlend)));
        QCOMPARE(entriesOf(TablePeek::of(layer)), entriesOf(TablePeek::of(&mirroredLayer)));
    }
}

void tst_KeyframeEvaluation::bindingSetBetweenFrames_data()
{
    // The second column tells who installs the binding: false means a QML expression, true means
    // setBinding() from C++. The property "level" appears with both, as its binding may come from
    // either side.
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("fromCpp");
    QTest::newRow("QML property") << QStringLiteral("plain") << false;
    QTest::newRow("alias") << QStringLiteral("aliased") << false;
    QTest::newRow("bindable Item property") << QStringLiteral("x") << false;
    QTest::newRow("bindable property, setter keeps bindings") << QStringLiteral("level") << false;
    QTest::newRow("bindable property, C++ binding") << QStringLiteral("level") << true;
}

// A binding given to a written property between frames fares under the tree's next write as
// under QQmlProperty::write() in a twin, wherever the binding lives: in the object's bits, on
// the property an alias names, or in a bindable property.
void tst_KeyframeEvaluation::bindingSetBetweenFrames()
{
    QFETCH(QString, property);
    QFETCH(bool, fromCpp);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Timeline
import Morvane
import MorvaneTest
Item {
    id: root
    property real driver: 1
    Item { id: inner; property real v }
    Gauge {
        id: gauge
        objectName: "gauge"
        property real plain
        property alias aliased: inner.v
    }
    Item { id: item; objectName: "item" }
    component Start: Keyframe { frame: 0; value: 0 }
    component End: Keyframe { frame: 100; value: 100 }
    Timeline {
        id: timeline
        startFrame: 0
        endFrame: 100
        KeyframeGroup { target: gauge; property: "plain"; Start {} End {} }
        KeyframeGroup { target: gauge; property: "aliased"; Start {} End {} }
        KeyframeGroup { target: item; property: "x"; Start {} End {} }
        KeyframeGroup { target: gauge; property: "level"; Start {} End {} }
    }
    TimelineAnimation { id: animation }
    TimelineAnimationNode {
        objectName: "leaf"
        timeline: timeline
        animation: animation
        currentFrame: 10
        outputEnabled: true
    }
}
)"),
                      QUrl(QStringLiteral("bindings.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    std::unique_ptr<QObject> twin(component.create());
    QVERIFY2(twin, qPrintable(component.errorString()));
    // Without a timeline the twin's leaf has nothing to sample, so from here on the twin is
    // written only by the test.
    child<QTimelineAnimationNode>(twin.get(), "leaf")->setTimeline(nullptr);
    // The property x is on the Item; the others, the alias included, are on the Gauge.
    const char *holder = property == QLatin1String("x") ? "item" : "gauge";
    const QQmlProperty written(child<QObject>(root.get(), holder), property);
    const QQmlProperty plainlyWritten(child<QObject>(twin.get(), holder), property);
    auto *leaf = child<QTimelineAnimationNode>(root.get(), "leaf");
    // The keyframes run from 0 at frame 0 to 100 at frame 100, so the value written equals the
    // frame, and the twin can be given the number directly.
    leaf->setCurrentFrame(20);
    plainlyWritten.write(20.0);
    // Shows that the tree has already written this property once before the binding arrives, so
    // the next write is a repeated one.
    QCOMPARE(written.read().toReal(), 20);

    for (const QQmlProperty &target : { written, plainlyWritten }) {
        if (fromCpp) {
            QObject *scene = target.object()->parent();
            // The cast holds because the only row with a C++ binding names "level", which is on
            // the Gauge. A new row of that kind for the Item would break it.
            static_cast<Gauge *>(target.object())
                ->bindableLevel()
                .setBinding([driver = QQmlProperty(scene, QStringLiteral("driver"))] {
                    return driver.read().toReal() * 1000;
                });
        } else {
            // Evaluated with the target as scope object, so the bare property name resolves on it,
            // while root resolves through the context the target was created in.
            QQmlExpression expression(
                qmlContext(target.object()), target.object(),
                QStringLiteral("%1 = Qt.binding(() => root.driver * 1000)").arg(property));
            expression.evaluate();
            QVERIFY(!expression.hasError());
        }
        // With the driver at 1 the binding gives 1000, which proves it is in force in both scenes
        // before the next write meets it.
        QCOMPARE(target.read().toReal(), 1000);
    }

    leaf->setCurrentFrame(30);
    plainlyWritten.write(30.0);
    QCOMPARE(written.read().toReal(), 30);
    // Tells a removed binding from one that was merely overwritten: a binding still alive would
    // follow the driver to 2000, a removed one leaves the value at 30.
    for (QObject *scene : { root.get(), twin.get() })
        scene->setProperty("driver", 2);
    // The twin is the measure, not a fixed number: what a write does to a binding is for
    // QQmlProperty::write() to say, and the tree has to do the same.
    QCOMPARE(written.read().toReal(), plainlyWritten.read().toReal());
    QCOMPARE(hasBinding(written), hasBinding(plainlyWritten));
}

QTEST_MAIN(tst_KeyframeEvaluation)

#include "tst_keyframeevaluation.moc"
