/*
 * Exercises SettingsStore, which keeps named values under an application, a section and a key,
 * together with the lock taken by SingleInstance. The settings tests run inside a TestInstall.
 * They show that an unsaved value returns the caller's default, that a saved empty value comes
 * back empty instead of the default, and that the store's file and folder carry no read or write
 * rights for other users. They also show that names match in any letter case while the file keeps
 * the first spelling. The lock test shows a second holder of the same id is refused while the
 * first exists, and that a lock file left on disk does not block a later acquire.
 */
#include "application/SingleInstance.h"
#include "foundation/SettingsStore.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_SettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndDefaults()
    {
        TestInstall install;
        // Nothing has been saved yet, so the fourth argument comes back unchanged.
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("HOF"), QStringLiteral("HOF0318"),
                                           QStringLiteral("ODRate"), QStringLiteral("AMT")),
                 QStringLiteral("AMT"));
        // The connection string has non-ASCII characters and an equals sign, so it must round-trip
        // byte for byte.
        const QString cn = QStringLiteral("Provider=SQLite;Data Source=/tmp/分店.db");
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"),
                                           QStringLiteral("ZM"), cn));
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QStringLiteral("ZM")));
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"),
                                           QStringLiteral("ZM")),
                 cn);
        // The value is overwritten with an empty string, not removed.
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QString()));
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QStringLiteral("dflt")),
                 QString()); // cleared, not missing
        // The store holds connection strings: private to the user.
        const auto perms = QFile::permissions(SettingsStore::fileFor(QStringLiteral("ID_KIT")));
        // The file for ID_KIT must have no group or other read or write bits.
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
        // On the folder, others may neither list it nor enter it (the execute bit on a directory);
        // group bits are not checked here.
        QVERIFY(!(QFile::permissions(SettingsStore::folder()) & (QFile::ReadOther | QFile::ExeOther)));
    }

    // The menu program and this one do not agree on the letter case of
    // names; a value is found and replaced under any spelling, and the file
    // keeps the first one.
    void namesIgnoreLetterCase()
    {
        TestInstall install;
        // Stored once in upper case; each entry below then changes the case of a different part of
        // the name.
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QStringLiteral("ZM")));
        const struct
        {
            const char *app, *section, *key;
        } spellings[] = {{"SYS", "ID", "apid"}, {"SYS", "id", "APID"}, {"sys", "Id", "ApId"}};
        for (const auto &s : spellings)
            QCOMPARE(SettingsStore::GetSetting(QLatin1String(s.app), QLatin1String(s.section),
                                               QLatin1String(s.key), QStringLiteral("none")),
                     QStringLiteral("ZM"));

        // Saving under an all-lower-case spelling must replace the value, not add a second one.
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("sys"), QStringLiteral("id"),
                                           QStringLiteral("apid"), QStringLiteral("HQ")));
        QCOMPARE(
            SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID")),
            QStringLiteral("HQ"));
        // One value, under the spelling it was first stored with.
        QCOMPARE(QDir(SettingsStore::folder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("SYS.ini")});
        QFile file(SettingsStore::fileFor(QStringLiteral("SYS")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds a single section with a single key, spelled as in the first save, now
        // with the new value.
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("[ID]\nAPID=HQ"));

        // Other names stay apart.
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID2"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    void secondInstanceIsRefusedAndCrashLeavesNoLock()
    {
        // The process id makes the lock name unique to this test run.
        const QString id = QStringLiteral("HOFTEST%1").arg(QCoreApplication::applicationPid());
        {
            // The first object holds the lock while the second asks. Both are destroyed at the end
            // of the block, leaving the lock file behind.
            SingleInstance first(id);
            QVERIFY(first.acquire());
            SingleInstance second(id);
            QVERIFY(!second.acquire());
        }
        // The lock file stays on disk after its owner is gone; it must not block.
        SingleInstance again(id);
        QVERIFY(QFile::exists(again.lockPath()));
        // The leftover file from the destroyed owner must not stop a new acquire.
        QVERIFY(again.acquire());
    }
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
