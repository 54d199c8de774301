// Test labels: db
// The program as a user or a scheduler starts it: the real executable in a
// BIN/DAT/LOG installation, on an SQLite chain and on the PostgreSQL server.
#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {

const QDate kLastDay(2026, 12, 11);

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class tst_DbBatchRun : public QObject
{
    Q_OBJECT
public:
    tst_DbBatchRun() = default;

private:
    QTemporaryDir m_dir;
    QString m_sqliteFile;
    QString m_workDir; // where runs start; empty: the test's own folder
    QString m_pgConnect;

    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/BIN/HOF0318"); }

    // The menu program's hand-over values; the program clears them after
    // reading, so every start needs them again.
    void handOver(const QString &group = QStringLiteral("G1"),
                  const QString &user = QStringLiteral("T01")) const
    {
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
                QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db"));
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"), group);
        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"), user);
    }

    void addRight(const QString &group, const QString &prog, const QString &rFlag, const QString &pFlag) const
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
            db.setDatabaseName(root() + QStringLiteral("/DAT/menu.db"));
            QVERIFY(db.open());
            MenuRight r;
            r.grpId = group;
            r.apId = QStringLiteral("ZM");
            r.progId = prog;
            r.rFlag = rFlag;
            r.pFlag = pFlag;
            MenuDemoData::addRight(db, r);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("menu"));
    }

    Run run(const QStringList &args, const QString &trace = QString(), const QString &exe = QString(),
            const QString &group = QStringLiteral("G1"), const QString &user = QStringLiteral("T01")) const
    {
        handOver(group, user);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        if (!trace.isEmpty())
            env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
        p.setProcessEnvironment(env);
        if (!m_workDir.isEmpty())
            p.setWorkingDirectory(m_workDir);
        p.start(exe.isEmpty() ? program() : exe, args);
        Run r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    void setting(const QString &app, const QString &section, const QString &key, const QString &value) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HOF_BINARY_DIR "/tools/hof-setting"), {app, section, key, value});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
    }

    static QString readText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir d(root());
        for (const char *sub : {"BIN", "DAT", "LOG", "config"})
            QVERIFY(d.mkpath(QString::fromLatin1(sub)));
        QVERIFY(QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program()));
        QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n").toUtf8());
        ini.close();

        DemoChainOptions o;
        o.stores = 4;
        o.items = 20;
        o.days = 5;
        o.lastDay = kLastDay;
        m_sqliteFile = root() + QStringLiteral("/DAT/chain.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(m_sqliteFile);
            QVERIFY(db.open());
            DemoChain(o).generate(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));

        const PgInfo pg = pgInfo();
        if (pg.valid()) {
            {
                QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
                admin.setHostName(pg.host);
                admin.setPort(pg.port);
                admin.setUserName(pg.user);
                admin.setDatabaseName(pg.database);
                QVERIFY(admin.open());
                QSqlQuery q(admin);
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS hofbatch"));
                QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE hofbatch")), qPrintable(q.lastError().text()));
                admin.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("admin"));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("makepg"));
                db.setHostName(pg.host);
                db.setPort(pg.port);
                db.setUserName(pg.user);
                db.setDatabaseName(QStringLiteral("hofbatch"));
                QVERIFY(db.open());
                DemoChain(o).generate(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("makepg"));
            m_pgConnect = QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=hofbatch;User ID=%3;Password=")
                              .arg(pg.host)
                              .arg(pg.port)
                              .arg(pg.user);
        }

        // The message catalogue beside the program and the menu database:
        // user T01 in group G1 may run and print; group GN may not run,
        // group GP may run but not print.
        MenuDemoData::writeMessageCatalogue(root() + QStringLiteral("/BIN/IDMSG.MDB"),
                                            MenuDemoData::standardMessages());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
            db.setDatabaseName(root() + QStringLiteral("/DAT/menu.db"));
            QVERIFY(db.open());
            MenuDemoData::createMenuTables(db);
            MenuDemoData::addUser(db, QStringLiteral("T01"), QString());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("menu"));
        addRight(QStringLiteral("G1"), QStringLiteral("HOF0318"), QStringLiteral("Y"), QStringLiteral("Y"));
        addRight(QStringLiteral("GN"), QStringLiteral("HOF0318"), QStringLiteral("N"), QStringLiteral("Y"));
        addRight(QStringLiteral("GP"), QStringLiteral("HOF0318"), QStringLiteral("Y"), QStringLiteral("N"));

        setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("ZM"));
        setting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZM"),
                QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no report") << QStringList{QStringLiteral("--batch")} << QStringLiteral("--batch needs a value");
        QTest::newRow("unknown report") << QStringList{QStringLiteral("--batch"), QStringLiteral("weekly")}
                                        << QStringLiteral("unknown report: weekly");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                       QStringLiteral("--colour")}
                                        << QStringLiteral("unknown option: --colour");
        QTest::newRow("bad basis") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                  QStringLiteral("--basis"), QStringLiteral("weight")}
                                   << QStringLiteral("--basis takes amount or quantity");
        QTest::newRow("store not in list")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                           QStringLiteral("S001,NOPE")}
            << QStringLiteral("store NOPE is not in the list");
        QTest::newRow("category not in list")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("store-period"), QStringLiteral("--stores"),
                           QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("999")}
            << QStringLiteral("category 999 is not in the list");
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void help()
    {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        for (const char *word : {"--batch REPORT", "single-day", "store-period", "--begin", "--end", "--stores",
                                 "--types", "--basis", "--csv", "--pdf", "--connect", "HOF_SQL_TRACE", "Exit status"})
            QVERIFY2(r.out.contains(QString::fromLatin1(word)), word);
    }

    void singleDayProducesCsvPdfAndTrace_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgresql") << true;
    }
    void singleDayProducesCsvPdfAndTrace()
    {
        QFETCH(bool, postgres);
        if (postgres && m_pgConnect.isEmpty())
            QSKIP("no PostgreSQL test server");
        const QString csv = root() + QStringLiteral("/day.csv");
        const QString pdf = root() + QStringLiteral("/day.pdf");
        const QString trace = root() + QStringLiteral("/trace.txt");
        QFile::remove(csv);
        QFile::remove(pdf);
        QFile::remove(trace);
        QStringList args{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                         QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                         QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                         QStringLiteral("--pdf"), pdf};
        if (postgres)
            args << QStringLiteral("--connect") << m_pgConnect;
        const Run r = run(args, trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("資料整理中, 請稍等...")));

        const QStringList lines = readText(csv).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("分店進銷存日報表") + QString(19, QLatin1Char(',')));
        QVERIFY(lines.value(3).startsWith(QStringLiteral("盤點日期：2026/12/11,")));
        QVERIFY(lines.value(5).startsWith(QStringLiteral("項目名稱,上期,金額,進貨,金額,")));
        QVERIFY(readText(csv).contains(QStringLiteral("\r\n合計,")));
        QVERIFY(readText(csv).contains(QStringLiteral("報廢耗損率：")));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(pdfText.contains(QStringLiteral("分店進銷存日報表")));
        QVERIFY(pdfText.contains(QStringLiteral("程式編號:HOF0318")));
        QVERIFY(pdfText.contains(QStringLiteral("頁次:1/")));
        QVERIFY(pdfText.contains(QStringLiteral("測試餐飲")));

        // The trace holds each statement on one line with its duration.
        const QString traced = readText(trace);
        QVERIFY(traced.contains(QStringLiteral("Select  ItemName , sum(BBQty) , '' as BBAmt ,sum(Qty) ,")));
        QVERIFY(traced.contains(QStringLiteral(" where ProdDate = '2026/12/11 00:00:00'")));
    }

    void refusalsExitWithOne_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data that day")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2001/01/01"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all")}
            << QStringLiteral("當日無資料");
        QTest::newRow("not a date")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2026/02/30"), QStringLiteral("--stores"), QStringLiteral("all")}
            << QStringLiteral("請指定查詢日期");
        QTest::newRow("no store") << QStringList{QStringLiteral("--batch"), QStringLiteral("store-period")}
                                  << QStringLiteral("請先指定分店代號或選擇全部的分店..");
    }
    void refusalsExitWithOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void relativeOutputNamesFollowTheCallersFolder()
    {
        const QString here = root() + QStringLiteral("/reports");
        QVERIFY(QDir().mkpath(here));
        m_workDir = here;
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"),
                           QStringLiteral("day.csv"), QStringLiteral("--pdf"), QStringLiteral("sub/../day.pdf")});
        m_workDir.clear();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.csv")));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.pdf")));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/BIN/day.csv")));
    }

    void otherReportsProduceCsv_data()
    {
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("gross-profit") << QStringList{QStringLiteral("gross-profit")}
                                      << QStringLiteral("分店產銷毛利表");
        QTest::newRow("production-usage")
            << QStringList{QStringLiteral("production-usage"), QStringLiteral("--materials"), QStringLiteral("all")}
            << QString();
        QTest::newRow("distribution-usage")
            << QStringList{QStringLiteral("distribution-usage"), QStringLiteral("--materials"), QStringLiteral("all")}
            << QString();
    }
    void otherReportsProduceCsv()
    {
        QFETCH(QStringList, report);
        QFETCH(QString, firstLine);
        const QString csv = root() + QStringLiteral("/other.csv");
        QFile::remove(csv);
        QStringList args{QStringLiteral("--batch")};
        args << report.first() << QStringLiteral("--begin") << QStringLiteral("2026/12/09") << QStringLiteral("--end")
             << QStringLiteral("2026/12/11") << QStringLiteral("--stores") << QStringLiteral("all")
             << QStringLiteral("--types") << QStringLiteral("all") << QStringLiteral("--csv") << csv;
        args << report.mid(1);
        const Run r = run(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = readText(csv);
        QVERIFY(!text.isEmpty());
        if (!firstLine.isEmpty())
            QVERIFY2(text.startsWith(firstLine), qPrintable(text.left(80)));
    }

    void storePeriodOnPostgres()
    {
        if (m_pgConnect.isEmpty())
            QSKIP("no PostgreSQL test server");
        const QString csv = root() + QStringLiteral("/period.csv");
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("store-period"), QStringLiteral("--begin"),
                           QStringLiteral("2026/12/09"), QStringLiteral("--end"), QStringLiteral("2026/12/11"),
                           QStringLiteral("--stores"), QStringLiteral("all"), QStringLiteral("--types"),
                           QStringLiteral("all"), QStringLiteral("--csv"), csv, QStringLiteral("--connect"),
                           m_pgConnect});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = readText(csv);
        QVERIFY(text.contains(QStringLiteral("日期：2026/12/09-2026/12/11")));
        QVERIFY(text.contains(QStringLiteral("類別,項目名稱,分店,單價,上期,")));
    }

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
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                           QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                QString(), QString(), group, user);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("資料整理中")));
    }

    void secondStartWithoutHandOverIsRefused()
    {
        handOver();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        p.setProcessEnvironment(env);
        const QStringList args{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                               QStringLiteral("2001/01/01"), QStringLiteral("--stores"), QStringLiteral("all")};
        p.start(program(), args);
        QVERIFY(p.waitForFinished(120000));
        QVERIFY(!QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("無法連線主選單資料庫!")));
        // The values were taken by the first start.
        p.start(program(), args);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("無法連線主選單資料庫!")));
    }

    void unreachableServerIsReportedAndEnds()
    {
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                           QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Password=secret")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("連線失敗!")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("secret")));
        const QString runLog = readText(root() + QStringLiteral("/LOG/HOF0318.LOG"));
        QVERIFY(runLog.contains(QStringLiteral(" => Retry count = 3\r\n")));
        QVERIFY(!readText(root() + QStringLiteral("/LOG/HOF0318.ERR")).contains(QStringLiteral("secret")));
    }

    void secondWindowInstanceEndsSilently()
    {
        // A copy under a name of its own: a HOF0318 the user happens to run
        // on this machine holds the HOF0318 lock and must not disturb this.
        const QString id = QStringLiteral("HOFSI%1").arg(QCoreApplication::applicationPid());
        const QString exe = root() + QStringLiteral("/BIN/") + id;
        QVERIFY(QFile::copy(program(), exe));
        const QString runLog = root() + QStringLiteral("/LOG/") + id + QStringLiteral(".LOG");
        addRight(QStringLiteral("G1"), id, QStringLiteral("Y"), QStringLiteral("Y"));
        handOver();
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted());
        // Give the first copy time to take its lock and open its window.
        QTest::qWait(1500);
        QCOMPARE(first.state(), QProcess::Running);
        const qint64 logBefore = QFileInfo(runLog).size();

        const Run second = run({}, QString(), exe);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out, QString());
        QCOMPARE(second.err.trimmed().remove(QRegularExpression(QStringLiteral("QStandardPaths:[^\n]*"))).trimmed(),
                 QString());
        QCOMPARE(QFileInfo(runLog).size(), logBefore);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchRun)
#include "tst_dbbatchrun.moc"
