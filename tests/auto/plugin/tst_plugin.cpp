// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <QtCore/qcborstreamreader.h>
#include <QtCore/qfile.h>
#include <QtCore/qjsonarray.h>
#include <QtCore/qjsonobject.h>
#include <QtCore/qlibrary.h>
#include <QtCore/qplugin.h>
#include <QtCore/qpluginloader.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtest.h>

using MetaDataFunction = QPluginMetaData (*)();
using InstanceFunction = QObject *(*)();

// Loads the built plugin library from its file and examines it from outside, through its two
// exported functions and without a QML engine. initTestCase() runs before the other slots and
// fills the members they use: the function pointers and a flag that records whether the module's
// qmldir resource existed before the load. The metadata is read twice, as raw bytes from the
// exported function and as JSON through QPluginLoader, and both readings must name the same
// interface, class and URI. The last slots check how long an instance lives and what it casts to.
class tst_Plugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void metaDataBytes();
    void metaDataMatchesQmldir();
    void loadingBringsInTheModuleLibrary();
    void oneInstanceUntilDeleted();
    void metaCast();

private:
    QLibrary m_library { QStringLiteral(MORVANE_PLUGIN_FILE) };
    MetaDataFunction m_metaData = nullptr;
    InstanceFunction m_instance = nullptr;
    bool m_qmldirBeforeLoad = false;
};

void tst_Plugin::initTestCase()
{
    // This must precede load(), as loading can register the resource, and
    // loadingBringsInTheModuleLibrary() needs both the state before and the state after.
    m_qmldirBeforeLoad = QFile::exists(QStringLiteral(":/qt-project.org/imports/Morvane/qmldir"));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_metaData = reinterpret_cast<MetaDataFunction>(m_library.resolve("qt_plugin_query_metadata_v2"));
    m_instance = reinterpret_cast<InstanceFunction>(m_library.resolve("qt_plugin_instance"));
    QVERIFY(m_metaData);
    QVERIFY(m_instance);
}

void tst_Plugin::metaDataBytes()
{
    const QPluginMetaData first = m_metaData();
    const QPluginMetaData again = m_metaData();
    QCOMPARE(first.data, again.data);
    QCOMPARE(first.size, again.size);
    QCOMPARE(first.size % 4, size_t(0));

    const auto *bytes = static_cast<const uchar *>(first.data);
    QCOMPARE(int(bytes[0]), 1);
    QCOMPARE(int(bytes[1]), QT_VERSION_MAJOR);
    QCOMPARE(int(bytes[2]), QT_VERSION_MINOR);
    QCOMPARE(int(bytes[3]), int(QPluginMetaData::archRequirements()));

    // The CBOR starts after the four header bytes checked above. fromRawData() copies nothing, so
    // the reader works on the library's own memory.
    QCborStreamReader reader(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes) + 4,
                                                     qsizetype(first.size) - 4));
    QVERIFY(reader.isMap());
    QVERIFY(!reader.isLengthKnown());
    QVERIFY(reader.enterContainer());
    // readString() returns a string in chunks and steps to the next element after the last one, so
    // strings need no next() here, while the integer keys do.
    const auto readString = [&reader] {
        QString text;
        for (auto chunk = reader.readString(); chunk.status == QCborStreamReader::Ok;
             chunk = reader.readString())
            text += chunk.data;
        return text;
    };
    QCOMPARE(reader.toInteger(), 2);
    reader.next();
    QCOMPARE(readString(), QStringLiteral(QQmlEngineExtensionInterface_iid));
    QCOMPARE(reader.toInteger(), 3);
    reader.next();
    QCOMPARE(readString(), QStringLiteral("MorvanePlugin"));
    QCOMPARE(readString(), QStringLiteral("uri"));
    QVERIFY(reader.isArray());
    QCOMPARE(reader.length(), quint64(1));
    QVERIFY(reader.enterContainer());
    QCOMPARE(readString(), QStringLiteral("Morvane"));
    QVERIFY(reader.leaveContainer());
    QVERIFY(!reader.hasNext());
    QVERIFY(reader.leaveContainer());
}

// The loader reads the same metadata from the ELF note without running the plugin.
void tst_Plugin::metaDataMatchesQmldir()
{
    const QJsonObject metaData = QPluginLoader(QStringLiteral(MORVANE_PLUGIN_FILE)).metaData();
    QCOMPARE(metaData.value("IID").toString(), QStringLiteral(QQmlEngineExtensionInterface_iid));
    QCOMPARE(metaData.value("className").toString(), QStringLiteral("MorvanePlugin"));
    QCOMPARE(metaData.value("uri").toArray(), QJsonArray { QStringLiteral("Morvane") });
}

void tst_Plugin::loadingBringsInTheModuleLibrary()
{
    QVERIFY(!m_qmldirBeforeLoad);
    QVERIFY(QFile::exists(QStringLiteral(":/qt-project.org/imports/Morvane/qmldir")));
}

void tst_Plugin::oneInstanceUntilDeleted()
{
    QObject *first = m_instance();
    QVERIFY(first);
    QCOMPARE(m_instance(), first);
    QVERIFY(qobject_cast<QQmlEngineExtensionInterface *>(first));
    // Deletion must make the next call build a new object. The two addresses are not compared, as
    // the new object may land where the old one was.
    delete first;
    QObject *second = m_instance();
    QVERIFY(second);
    QCOMPARE(m_instance(), second);
    QCOMPARE(second->metaObject()->className(), "MorvanePlugin");
    QCOMPARE(second->metaObject()->superClass(), &QQmlEngineExtensionPlugin::staticMetaObject);
}

void tst_Plugin::metaCast()
{
    QObject *plugin = m_instance();
    QCOMPARE(plugin->qt_metacast("MorvanePlugin"), static_cast<void *>(plugin));
    QCOMPARE(plugin->qt_metacast("QQmlEngineExtensionPlugin"), static_cast<void *>(plugin));
    // The interface is a second base class, so its address can differ from the object's; only a
    // non-null result is required.
    QVERIFY(plugin->qt_metacast(QQmlEngineExtensionInterface_iid));
    QCOMPARE(plugin->qt_metacast(nullptr), nullptr);
}

QTEST_MAIN(tst_Plugin)

#include "tst_plugin.moc"
