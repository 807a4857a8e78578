// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// Golden traces: what today's engine does, observably, for a corpus of trees and a script of
// edits and frames over each. See README.md beside this file for how to re-record them.

#include "stepdriver.h"

#include <qblendtreenode.h>
#include <qpropertymask.h>

#include <QtCore/qdatastream.h>
#include <QtCore/qdir.h>
#include <QtCore/qfile.h>
#include <QtCore/qpointer.h>
#include <QtCore/qregularexpression.h>
#include <QtGui/qcolor.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmllist.h>
#include <QtQml/private/qqmlproperty_p.h>
#include <QtTest/qtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <memory>
#include <vector>

namespace {

template<typename Real>
QString hexBits(Real value)
{
    std::conditional_t<sizeof(Real) == 8, quint64, quint32> bits;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("0x%1 (%2)")
        .arg(bits, int(2 * sizeof bits), 16, QLatin1Char('0'))
        .arg(QString::number(value, 'g', std::numeric_limits<Real>::max_digits10));
}

QString floats(std::initializer_list<float> components)
{
    QStringList parts;
    for (float component : components)
        parts.append(hexBits(component));
    return parts.join(QStringLiteral(", "));
}

QString label(const QObject *object)
{
    if (!object)
        return QStringLiteral("null");
    if (!object->objectName().isEmpty())
        return object->objectName();
    if (const QQmlContext *context = qmlContext(object)) {
        const QString id = context->nameForObject(object);
        if (!id.isEmpty())
            return id;
    }
    return QStringLiteral("<unnamed %1>").arg(QLatin1String(object->metaObject()->className()));
}

// The colour model as QColor streams it, in its first byte.
int colourModel(const QColor &colour)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << colour;
    return qint8(bytes.at(0));
}

QString describeColour(const QColor &colour)
{
    if (!colour.isValid())
        return QStringLiteral("color invalid");
    const QRgba64 rgba = colour.rgba64();
    return QStringLiteral("color model %1 rgba64 %2 %3 %4 %5")
        .arg(colourModel(colour))
        .arg(rgba.red(), 4, 16, QLatin1Char('0'))
        .arg(rgba.green(), 4, 16, QLatin1Char('0'))
        .arg(rgba.blue(), 4, 16, QLatin1Char('0'))
        .arg(rgba.alpha(), 4, 16, QLatin1Char('0'));
}

// A value as its type and exact bits, so that the traces compare bit for bit.
QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("invalid");
    if (value.isNull())
        return QStringLiteral("null %1").arg(QLatin1String(value.typeName()));
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return QStringLiteral("real ") + hexBits(value.toDouble());
    case QMetaType::Float:
        return QStringLiteral("float ") + hexBits(value.toFloat());
    case QMetaType::Int:
        return QStringLiteral("int %1").arg(value.toInt());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("bool true") : QStringLiteral("bool false");
    case QMetaType::QString:
        return QStringLiteral("string \"%1\"").arg(value.toString());
    case QMetaType::QColor:
        return describeColour(value.value<QColor>());
    case QMetaType::QVector3D: {
        const auto v = value.value<QVector3D>();
        return QStringLiteral("vector3d ") + floats({ v.x(), v.y(), v.z() });
    }
    case QMetaType::QQuaternion: {
        const auto q = value.value<QQuaternion>();
        return QStringLiteral("quaternion ") + floats({ q.scalar(), q.x(), q.y(), q.z() });
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return QStringLiteral("rect %1, %2, %3, %4")
            .arg(hexBits(r.x()), hexBits(r.y()), hexBits(r.width()), hexBits(r.height()));
    }
    case QMetaType::QStringList:
        return QStringLiteral("strings [%1]").arg(value.toStringList().join(u", "));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QList<qreal>>()) {
        QStringList parts;
        for (qreal entry : value.value<QList<qreal>>())
            parts.append(hexBits(entry));
        return QStringLiteral("reals [%1]").arg(parts.join(u", "));
    }
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return label(value.value<QObject *>());
    return QStringLiteral("%1 %2").arg(QLatin1String(value.typeName()), value.toString());
}

// File paths depend on the checkout, addresses on the run.
QString stripped(QString message)
{
    static const QRegularExpression path(
        QStringLiteral(R"((?:file://)?(?:/[^/\s:]+)+/([^/\s:]+))"));
    static const QRegularExpression address(QStringLiteral("0x[0-9a-fA-F]+"));
    message.replace(path, QStringLiteral("\\1"));
    message.replace(address, QStringLiteral("0x?"));
    return message;
}

// Reads any node's table without handing it out: frameData() would change what the node does.
struct Peek : QBlendTreeNode
{
    using QBlendTreeNode::frameDataOf;
};

// Collects the events of one fixture's run, one line each, in order.
class Tracer : public QObject
{
public:
    static inline Tracer *current = nullptr;

    void log(const QString &line)
    {
        flushUnordered();
        m_lines.append(line);
    }
    // A write whose place among a pass's writes comes from a hash: consecutive ones are kept
    // sorted, so that they compare as a set.
    void logUnordered(const QString &line) { m_unordered.append(line); }
    QStringList lines()
    {
        flushUnordered();
        return m_lines;
    }

    void track(QObject *root);
    void dumpTables();

private:
    void flushUnordered()
    {
        m_unordered.sort();
        m_lines.append(m_unordered);
        m_unordered.clear();
    }
    void connectSignals(QObject *object, const QString &name);

    QStringList m_lines;
    QStringList m_unordered;
    std::vector<std::pair<QPointer<QObject>, QString>> m_tracked;
};

} // namespace

// Logs each emission of one signal of one node or mask, with the property's new value when the
// signal is a property's NOTIFY.
class Tap : public QObject
{
    Q_OBJECT

public:
    Tap(Tracer *tracer, QObject *sender, const QMetaMethod &signal, const QString &name)
        : QObject(tracer), m_tracer(tracer), m_sender(sender)
    {
        m_line = QStringLiteral("signal %1.%2").arg(name, QLatin1String(signal.name()));
        const QMetaObject *meta = sender->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            if (meta->property(i).notifySignalIndex() == signal.methodIndex())
                m_property = meta->property(i);
        }
        connect(sender, signal, this, metaObject()->method(metaObject()->indexOfSlot("fire()")));
    }

public Q_SLOTS:
    void fire()
    {
        if (!m_property.isValid()) {
            m_tracer->log(m_line);
            return;
        }
        m_tracer->log(m_line + QStringLiteral(" = ") + value());
    }

private:
    QString value() const
    {
        const QQmlListReference list(m_sender, m_property.name());
        if (!list.isValid())
            return describe(m_property.read(m_sender));
        QStringList entries;
        for (qsizetype i = 0; i < list.count(); ++i)
            entries.append(label(list.at(i)));
        return QStringLiteral("[%1]").arg(entries.join(u", "));
    }

    Tracer *m_tracer;
    QObject *m_sender;
    QMetaProperty m_property;
    QString m_line;
};

namespace {

void Tracer::connectSignals(QObject *object, const QString &name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            new Tap(this, object, meta->method(i), name);
    }
}

// Nodes and masks made since the last call (by a step's script) are traced from then on.
void Tracer::track(QObject *root)
{
    const QList<QObject *> children = root->findChildren<QObject *>();
    for (QObject *object : children) {
        if (!qobject_cast<QBlendTreeNode *>(object) && !qobject_cast<QPropertyMask *>(object))
            continue;
        const bool known
            = std::any_of(m_tracked.cbegin(), m_tracked.cend(),
                          [object](const auto &entry) { return entry.first == object; });
        if (known)
            continue;
        m_tracked.emplace_back(object, label(object));
        connectSignals(object, m_tracked.back().second);
    }
}

// A key whose object died has lost its name with it; its index in the class still tells it.
// Its value is left out: qHash() of a QQmlProperty changes when the object dies, so a mixing
// node finds the other input's entry for that key, or does not, by where the entry happens to
// sit in the table, which differs from run to run.
QString entry(const QQmlProperty &key, const QVariant &value)
{
    if (!key.object())
        return QStringLiteral("  <destroyed>#%1").arg(key.index());
    return QStringLiteral("  %1.%2 %3").arg(label(key.object()), key.name(), describe(value));
}

// Tables are hashes: their entries are sorted, so that a table compares as a set.
void Tracer::dumpTables()
{
    for (const auto &[object, name] : m_tracked) {
        const auto *node = qobject_cast<const QBlendTreeNode *>(object.data());
        if (!node)
            continue;
        const QHash<QQmlProperty, QVariant> &table = Peek::frameDataOf(node);
        QStringList entries;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            entries.append(entry(it.key(), it.value()));
        entries.sort();
        log(QStringLiteral("table %1 (%2)").arg(name).arg(table.size()));
        for (const QString &entry : std::as_const(entries))
            log(entry);
    }
}

QtMessageHandler previousHandler = nullptr;

void traceMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!Tracer::current || type == QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    static const char *const kinds[] = { "debug", "warning", "critical", "fatal", "info" };
    Tracer::current->log(
        QStringLiteral("%1: %2").arg(QLatin1String(kinds[type]), stripped(message)));
}

} // namespace

// A target whose setters log every call: the value's bits, and whether the property still had a
// binding when the write reached it. Targets marked unordered take writes in a hash's order.
class TraceTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool unordered MEMBER m_unordered FINAL)
    Q_PROPERTY(qreal x READ x WRITE setX NOTIFY xChanged FINAL)
    Q_PROPERTY(qreal y READ y WRITE setY NOTIFY yChanged FINAL)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged FINAL)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged FINAL)
    Q_PROPERTY(bool flag READ flag WRITE setFlag NOTIFY flagChanged FINAL)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged FINAL)
    Q_PROPERTY(QVector3D position READ position WRITE setPosition NOTIFY positionChanged FINAL)
    Q_PROPERTY(QQuaternion rotation READ rotation WRITE setRotation NOTIFY rotationChanged FINAL)
    Q_PROPERTY(QRectF area READ area WRITE setArea NOTIFY areaChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)

public:
    using QObject::QObject;

    qreal x() const { return m_x; }
    void setX(qreal x) { assign("x", m_x, x, &TraceTarget::xChanged); }
    qreal y() const { return m_y; }
    void setY(qreal y) { assign("y", m_y, y, &TraceTarget::yChanged); }
    float level() const { return m_level; }
    void setLevel(float level) { assign("level", m_level, level, &TraceTarget::levelChanged); }
    int count() const { return m_count; }
    void setCount(int count) { assign("count", m_count, count, &TraceTarget::countChanged); }
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { assign("flag", m_flag, flag, &TraceTarget::flagChanged); }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &c) { assign("colour", m_colour, c, &TraceTarget::colourChanged); }
    QVector3D position() const { return m_position; }
    void setPosition(const QVector3D &p)
    {
        assign("position", m_position, p, &TraceTarget::positionChanged);
    }
    QQuaternion rotation() const { return m_rotation; }
    void setRotation(const QQuaternion &r)
    {
        assign("rotation", m_rotation, r, &TraceTarget::rotationChanged);
    }
    QRectF area() const { return m_area; }
    void setArea(const QRectF &area) { assign("area", m_area, area, &TraceTarget::areaChanged); }
    QString text() const { return m_text; }
    void setText(const QString &text) { assign("text", m_text, text, &TraceTarget::textChanged); }

Q_SIGNALS:
    void xChanged();
    void yChanged();
    void levelChanged();
    void countChanged();
    void flagChanged();
    void colourChanged();
    void positionChanged();
    void rotationChanged();
    void areaChanged();
    void textChanged();

private:
    template<typename T>
    void assign(const char *name, T &member, const T &value, void (TraceTarget::*changed)())
    {
        if (Tracer *tracer = Tracer::current) {
            const bool bound
                = QQmlPropertyPrivate::binding(QQmlProperty(this, QLatin1String(name)));
            const QString line
                = QStringLiteral("write %1.%2 %3%4")
                      .arg(label(this), QLatin1String(name), describe(QVariant::fromValue(value)),
                           bound ? QStringLiteral(" (bound)") : QString());
            if (m_unordered)
                tracer->logUnordered(line);
            else
                tracer->log(line);
        }
        if (member == value)
            return;
        member = value;
        Q_EMIT(this->*changed)();
    }

    bool m_unordered = false;
    qreal m_x = 0;
    qreal m_y = 0;
    float m_level = 0;
    int m_count = 0;
    bool m_flag = false;
    QColor m_colour;
    QVector3D m_position;
    QQuaternion m_rotation;
    QRectF m_area;
    QString m_text;
};

// A producer written by hand, as an application's own C++ node would be: publish() replaces the
// table (with a write order while ordered is set), edit() changes one entry through frameData().
class TraceProducer : public QBlendTreeNode
{
    Q_OBJECT
    Q_PROPERTY(bool ordered MEMBER m_ordered FINAL)

public:
    using QBlendTreeNode::QBlendTreeNode;

    // Each entry is [target, property, value] or [target, property, value, type name]; the value
    // is converted to the type, by default the property's.
    Q_INVOKABLE void publish(const QVariantList &entries)
    {
        QHash<QQmlProperty, QVariant> table;
        QList<QQmlProperty> order;
        for (const QVariant &entry : entries) {
            const QVariantList fields = entry.toList();
            const QQmlProperty key(fields.value(0).value<QObject *>(), fields.value(1).toString());
            table.insert(key, value(key, fields));
            order.append(key);
        }
        m_frameData = table;
        m_frameOrder = m_ordered ? order : QList<QQmlProperty>();
        Q_EMIT frameDataChanged();
    }

    Q_INVOKABLE void edit(QObject *target, const QString &property, const QVariant &newValue)
    {
        const QQmlProperty key(target, property);
        frameData().insert(key, value(key, { QVariant(), QVariant(), newValue }));
        Q_EMIT frameDataChanged();
    }

private:
    static QVariant value(const QQmlProperty &key, const QVariantList &fields)
    {
        QVariant value = fields.value(2);
        value.convert(fields.size() > 3 ? QMetaType::fromName(fields.at(3).toString().toLatin1())
                                        : key.propertyMetaType());
        return value;
    }

    bool m_ordered = false;
};

// What a fixture's script may ask of the test beyond QML itself.
class TraceHelper : public QObject
{
    Q_OBJECT

public:
    // Deletes at once, as C++ code would; QML's destroy() only posts the deletion.
    Q_INVOKABLE void destroy(QObject *object) { delete object; }
    Q_INVOKABLE void flush(QBlendTreeNode *node) { node->flushOutput(); }
    Q_INVOKABLE void note(const QString &text)
    {
        if (Tracer::current)
            Tracer::current->log(QStringLiteral("note: ") + text);
    }
};

class tst_GoldenTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void replay_data();
    void replay();

private:
    QStringList run(const QString &file);
    void frames(Tracer &tracer, int count);
    static void settle();
    static QString mismatch(const QStringList &expected, const QStringList &actual, qsizetype at);
    static const char *knownDivergence(const QString &fixture);

    StepDriver m_driver;
};

void tst_GoldenTrace::initTestCase()
{
    qmlRegisterType<TraceTarget>("GoldenTrace", 1, 0, "TraceTarget");
    qmlRegisterType<TraceProducer>("GoldenTrace", 1, 0, "TraceProducer");
    qmlRegisterSingletonType<TraceHelper>(
        "GoldenTrace", 1, 0, "Trace",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TraceHelper; });
    m_driver.takeOver();
    previousHandler = qInstallMessageHandler(traceMessage);
}

void tst_GoldenTrace::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void tst_GoldenTrace::replay_data()
{
    QTest::addColumn<QString>("file");
    const QDir data(QFINDTESTDATA("data"));
    for (const QFileInfo &file :
         data.entryInfoList({ QStringLiteral("*.qml") }, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file.baseName())) << file.absoluteFilePath();
}

// Posted work (outputs that write once per frame, deferred deletions) is done before the trace
// goes on, so that it lands in the step or frame that caused it.
void tst_GoldenTrace::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void tst_GoldenTrace::frames(Tracer &tracer, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        tracer.log(QStringLiteral("-- frame %1").arg(frame));
        m_driver.step(16);
        settle();
    }
}

// Loads a fixture with its nodes traced from before its bindings run, then calls its step0(),
// step1(), ... in turn: each may return a number of 16 ms frames to advance after it.
QStringList tst_GoldenTrace::run(const QString &file)
{
    Tracer tracer;
    Tracer::current = &tracer;
    auto engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine.get(), QUrl::fromLocalFile(file));
    tracer.log(QStringLiteral("== load"));
    std::unique_ptr<QObject> root(component.beginCreate(engine->rootContext()));
    if (!root) {
        Tracer::current = nullptr;
        qWarning("%s", qPrintable(component.errorString()));
        return {};
    }
    tracer.track(root.get());
    component.completeCreate();
    settle();
    tracer.track(root.get());
    tracer.dumpTables();
    for (int step = 0;; ++step) {
        const QByteArray name = "step" + QByteArray::number(step);
        if (root->metaObject()->indexOfMethod(name + "()") < 0)
            break;
        tracer.log(QStringLiteral("== step %1").arg(step));
        QVariant count;
        QMetaObject::invokeMethod(root.get(), name.constData(), Q_RETURN_ARG(QVariant, count));
        settle();
        tracer.track(root.get());
        frames(tracer, count.toInt());
        tracer.dumpTables();
    }
    tracer.log(QStringLiteral("== teardown"));
    root.reset();
    settle();
    engine.reset();
    Tracer::current = nullptr;
    return tracer.lines();
}

QString tst_GoldenTrace::mismatch(const QStringList &expected, const QStringList &actual,
                                  qsizetype at)
{
    QString step = QStringLiteral("load");
    for (qsizetype i = 0; i <= at && i < actual.size(); ++i) {
        if (actual.at(i).startsWith(QLatin1String("== ")))
            step = actual.at(i).mid(3);
    }
    const auto excerpt = [at](const QStringList &lines) {
        QString text;
        for (qsizetype i = qMax<qsizetype>(0, at - 3); i < qMin(lines.size(), at + 4); ++i)
            text += QStringLiteral("%1 %2: %3\n")
                        .arg(i == at ? QStringLiteral(">") : QStringLiteral(" "))
                        .arg(i + 1)
                        .arg(lines.at(i));
        return text.isEmpty() ? QStringLiteral("  (ends here)\n") : text;
    };
    return QStringLiteral("the trace differs from line %1, in %2\nexpected:\n%3actual:\n%4")
        .arg(at + 1)
        .arg(step, excerpt(expected), excerpt(actual));
}

void tst_GoldenTrace::replay()
{
    QFETCH(QString, file);
    const QStringList actual = run(file);
    QVERIFY(!actual.isEmpty());
    const QString golden
        = QStringLiteral(MORVANE_GOLDEN_DIR "/%1.trace").arg(QFileInfo(file).baseName());

    if (qEnvironmentVariableIsSet("MORVANE_RECORD_GOLDEN")) {
        QFile out(golden);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(golden));
        out.write(actual.join(u'\n').toUtf8() + '\n');
        qInfo("recorded %s", qPrintable(golden));
        return;
    }
    QFile in(golden);
    QVERIFY2(
        in.open(QIODevice::ReadOnly),
        qPrintable(golden + QStringLiteral(" is missing: record it with MORVANE_RECORD_GOLDEN=1")));
    QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    if (expected.last().isEmpty())
        expected.removeLast();
    qsizetype at = 0;
    while (at < qMax(expected.size(), actual.size())
           && expected.value(at, QStringLiteral("<end>"))
               == actual.value(at, QStringLiteral("<end>")))
        ++at;
    const bool same = at == qMax(expected.size(), actual.size());
    if (!same) {
        QFile out(QFileInfo(file).baseName() + QStringLiteral(".actual.trace"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(actual.join(u'\n').toUtf8() + '\n');
    }
    const char *const divergence = knownDivergence(QFileInfo(file).baseName());
    if (divergence)
        QEXPECT_FAIL("", divergence, Abort);
    QVERIFY2(same, qPrintable(same ? QString() : mismatch(expected, actual, at)));
}

// Where today's engine gives other bits on the target this test was built for. The fixtures
// stay in the corpus: once the engine rounds alike everywhere, the unexpected pass says so.
const char *tst_GoldenTrace::knownDivergence(const QString &fixture)
{
#if defined(Q_PROCESSOR_ARM)
    if (fixture == QLatin1String("nonfinite"))
        return "generated NaNs have no sign bit here, and +inf converts to int -1";
#endif
    Q_UNUSED(fixture);
    return nullptr;
}

QTEST_MAIN(tst_GoldenTrace)

#include "tst_goldentrace.moc"
