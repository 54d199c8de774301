// Test labels: db
// Who a batch run is and what it connects to: rights, identity and
// connections given on the command line, from files and the environment,
// and passwords kept out of the process list, messages and logs.
#include "BatchInstallation.h"
#include "ContainsCheck.h"
#include "demo/MenuDemoData.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace hof;
using namespace hof::test;

class tst_DbBatchIdentity : public QObject, public BatchInstallation
{
    Q_OBJECT

private slots:
    void initTestCase() { setUp(); }

    void rightsRefusalsExitWithOne_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        const auto text = [](const char *id) {
            for (const auto &m : MenuDemoData::standardMessages()) {
                if (m.first == QLatin1String(id))
                    return m.second.toString();
            }
            return QString();
        };
        const QString stop = QStringLiteral("\n") + text("ProgStopRun");
        QTest::newRow("run flag N") << QStringLiteral("GN") << QStringLiteral("T01")
                                    << text("ErrorNoRunRight") + stop;
        QTest::newRow("no rights row")
            << QStringLiteral("GX") << QStringLiteral("T01") << text("ErrorNoRightRec") + stop;
        QTest::newRow("unknown user")
            << QStringLiteral("G1") << QStringLiteral("T99") << text("ErrorNoUserRec") + stop;
        QTest::newRow("print flag N")
            << QStringLiteral("GP") << QStringLiteral("T01")
            << QStringLiteral("沒有列印權限: 群組 GP 的 HOF0318 列印權限 (PFlag) 不是 Y");
    }

    void rightsRefusalsExitWithOne()
    {
        QFETCH(QString, group);
        QFETCH(QString, user);
        QFETCH(QString, message);
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                 QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                QString(), QString(), group, user);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        HOF_VERIFY_LACKS(r.err, QStringLiteral("資料整理中"));
    }

    void unattendedRunNamesItsIdentity_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("may print") << QStringLiteral("G1") << QStringLiteral("T01") << 0 << QString();
        QTest::newRow("run flag N") << QStringLiteral("GN") << QStringLiteral("T01") << 1
                                    << QStringLiteral("ErrorNoRunRight");
        QTest::newRow("no print right")
            << QStringLiteral("GP") << QStringLiteral("T01") << 1 << QStringLiteral("沒有列印權限");
        QTest::newRow("unknown user")
            << QStringLiteral("G1") << QStringLiteral("T99") << 1 << QStringLiteral("ErrorNoUserRec");
    }

    void unattendedRunNamesItsIdentity()
    {
        QFETCH(QString, group);
        QFETCH(QString, user);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A hand-over waiting for the menu's next start must stay untouched.
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"),
                QStringLiteral("KEEP-G"));
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                QStringLiteral("KEEP-U"));
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
                QStringLiteral("KEEP-M"));
        const QString menuFile = root() + QStringLiteral("/DAT/menu.connect");
        {
            QFile f(menuFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(
                (QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db\n"))
                    .toUtf8());
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        const QString csv = root() + QStringLiteral("/unattended.csv");
        QFile::remove(csv);
        const Run r = runAs({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                             QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                             QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                             QStringLiteral("--user"), user, QStringLiteral("--group"), group,
                             QStringLiteral("--menu-connect-file"), menuFile},
                            {}, 60000);
        QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QCOMPARE(QFile::exists(csv), exitCode == 0);
        if (!message.isEmpty()) {
            const auto texts = MenuDemoData::standardMessages();
            QString expected = message;
            for (const auto &m : texts) {
                if (m.first == message)
                    expected = m.second.toString();
            }
            QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        }
        QCOMPARE(readSetting(QStringLiteral("GrpID")), QStringLiteral("KEEP-G"));
        QCOMPARE(readSetting(QStringLiteral("UserID")), QStringLiteral("KEEP-U"));
        QCOMPARE(readSetting(QStringLiteral("IDMENUCNTSTR")), QStringLiteral("KEEP-M"));
    }

    void connectionFromFileOrEnvironment_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("owner-only file") << QStringLiteral("file") << 0600 << 0;
        QTest::newRow("file others can read") << QStringLiteral("file") << 0644 << 2;
        QTest::newRow("file the group can read") << QStringLiteral("file") << 0640 << 2;
        QTest::newRow("environment") << QStringLiteral("env") << 0 << 0;
        QTest::newRow("environment unset") << QStringLiteral("unset") << 0 << 2;
    }

    void connectionFromFileOrEnvironment()
    {
        QFETCH(QString, source);
        QFETCH(int, mode);
        QFETCH(int, exitCode);
        const QString text = QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile;
        const QString file = root() + QStringLiteral("/DAT/chain.connect");
        QFile::remove(file);
        QStringList args{QStringLiteral("--batch"),    QStringLiteral("single-day"), QStringLiteral("--end"),
                         QStringLiteral("2026/12/11"), QStringLiteral("--stores"),   QStringLiteral("all"),
                         QStringLiteral("--types"),    QStringLiteral("all")};
        if (source == QLatin1String("file")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((text + QLatin1Char('\n')).toUtf8());
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
            args << QStringLiteral("--connect-file") << file;
        } else {
            args << QStringLiteral("--connect-env") << QStringLiteral("HOF_TEST_CHAIN");
        }
        handOver();
        const Run r = runAs(
            args,
            [&](QProcessEnvironment &env) {
                if (source == QLatin1String("env"))
                    env.insert(QStringLiteral("HOF_TEST_CHAIN"), text);
            },
            60000);
        QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        if (mode == 0644 || mode == 0640)
            QVERIFY2(r.err.contains(QStringLiteral("chmod 600")), qPrintable(r.err));
    }

    // While a run goes, the process list shows no password.
    void passwordIsNotInTheProcessList()
    {
        const QString secret = QStringLiteral("pw-%1-visible").arg(QCoreApplication::applicationPid());
        handOver();
        QProcess p;
        p.setProcessEnvironment(runEnvironment());
        // A server that never answers keeps the run in its connection retries.
        p.start(program(),
                {QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                 QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;"
                                "Password=") +
                     secret});
        QVERIFY(p.waitForStarted());
        QTest::qWait(1500);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.processId()));
        QByteArray shown;
        if (cmdline.open(QIODevice::ReadOnly))
            shown = cmdline.readAll();
        const bool running = p.state() == QProcess::Running;
        p.waitForFinished(120000);
        if (!running)
            QSKIP("the run ended before it could be looked at");
        QVERIFY(!shown.isEmpty());
        QVERIFY2(!shown.contains(secret.toUtf8()), shown.constData());
        HOF_VERIFY_CONTAINS(shown, "--connect");
    }

    // The value is blank before any shared library starts: a library
    // preloaded into the program reads the command line from its
    // constructor.
    void connectValueIsBlankBeforeLibrariesStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("blanked");
        const QString secret =
            QStringLiteral("Provider=SQLite;Data Source=/nowhere/x.db;Password=early-secret");
        const QByteArray stars(secret.size(), '*');
        QTest::newRow("--connect VALUE") << QStringList{QStringLiteral("--connect"), secret} << stars;
        QTest::newRow("--connect=VALUE")
            << QStringList{QStringLiteral("--connect=") + secret} << QByteArray("--connect=") + stars;
        QTest::newRow("--menu-connect VALUE")
            << QStringList{QStringLiteral("--user"),         QStringLiteral("T01"),
                           QStringLiteral("--group"),        QStringLiteral("G1"),
                           QStringLiteral("--menu-connect"), secret}
            << stars;
    }

    void connectValueIsBlankBeforeLibrariesStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, blanked);
        const QString seen = root() + QStringLiteral("/cmdline.seen");
        QFile::remove(seen);
        const Run r = runAs(
            reportArgs({QStringLiteral("--csv"), root() + QStringLiteral("/early.csv")}) + arguments,
            [&](QProcessEnvironment &env) {
                env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HOF_CMDLINE_PROBE));
                env.insert(QStringLiteral("HOF_CMDLINE_PROBE"), seen);
                // A sanitizer build's runtime would refuse a library loaded before it.
                env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":verify_asan_link_order=0"));
            },
            60000);
        QVERIFY2(r.exitCode != -1, "the run ended");
        QFile f(seen);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the preloaded library ran");
        const QList<QByteArray> shown = f.readAll().split('\0');
        QVERIFY2(!shown.join(' ').contains("early-secret"), shown.join(' ').constData());
        // The option stays, its value blanked to the same length.
        QVERIFY2(shown.contains(blanked), shown.join(' ').constData());
    }

    void urlAndSemicolonPasswordsAreMasked_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("secret");
        QTest::newRow("url form") << QStringLiteral("postgresql://hof:Url5ecret@127.0.0.1:1/chain")
                                  << QStringLiteral("Url5ecret");
        QTest::newRow("semicolon in password")
            << QStringLiteral(
                   "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Password=ab;Tail5ecret")
            << QStringLiteral("Tail5ecret");
    }

    void urlAndSemicolonPasswordsAreMasked()
    {
        QFETCH(QString, connect);
        QFETCH(QString, secret);
        QFile::remove(root() + QStringLiteral("/LOG/HOF0318.ERR"));
        const Run r = run(
            {QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"), connect});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("連線失敗!")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(secret), qPrintable(r.err));
        HOF_VERIFY_LACKS(readText(root() + QStringLiteral("/LOG/HOF0318.ERR")), secret);
        HOF_VERIFY_LACKS(readText(root() + QStringLiteral("/LOG/HOF0318.LOG")), secret);
    }

    void unreachableServerIsReportedAndEnds()
    {
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                 QStringLiteral(
                     "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Password=secret")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("連線失敗!")), qPrintable(r.err));
        HOF_VERIFY_LACKS(r.err, QStringLiteral("secret"));
        const QString runLog = readText(root() + QStringLiteral("/LOG/HOF0318.LOG"));
        HOF_VERIFY_CONTAINS(runLog, QStringLiteral(" => Retry count = 3\r\n"));
        HOF_VERIFY_LACKS(readText(root() + QStringLiteral("/LOG/HOF0318.ERR")), QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchIdentity)
#include "tst_dbbatchidentity.moc"
