#include "foundation/SettingsStore.h"
#include "application/SingleInstance.h"

#include "TestEnv.h"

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
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("HOF"), QStringLiteral("HOF0318"),
                                           QStringLiteral("ODRate"), QStringLiteral("AMT")),
                 QStringLiteral("AMT"));
        const QString cn = QStringLiteral("Provider=SQLite;Data Source=/tmp/分店.db");
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"),
                                           QStringLiteral("ZM"), cn));
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QStringLiteral("ZM")));
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"),
                                           QStringLiteral("ZM")),
                 cn);
        QVERIFY(SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QString()));
        QCOMPARE(SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                           QStringLiteral("APID"), QStringLiteral("dflt")),
                 QString()); // cleared, not missing
        // The store holds connection strings: private to the user.
        const auto perms = QFile::permissions(SettingsStore::fileFor(QStringLiteral("ID_KIT")));
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
        QVERIFY(!(QFile::permissions(SettingsStore::folder()) & (QFile::ReadOther | QFile::ExeOther)));
    }

    void secondInstanceIsRefusedAndCrashLeavesNoLock()
    {
        const QString id = QStringLiteral("HOFTEST%1").arg(QCoreApplication::applicationPid());
        {
            SingleInstance first(id);
            QVERIFY(first.acquire());
            SingleInstance second(id);
            QVERIFY(!second.acquire());
        }
        // The lock file stays on disk after its owner is gone; it must not block.
        SingleInstance again(id);
        QVERIFY(QFile::exists(again.lockPath()));
        QVERIFY(again.acquire());
    }
};

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
