// Test labels: db
// The program as a user or a scheduler starts it: the real executable in a
// BIN/DAT/LOG installation, on an SQLite chain and on the PostgreSQL server.
#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "foundation/SettingsStore.h"

#include "JetDamage.h"
#include "SmallTmpfs.h"
#include "TestEnv.h"
#include "XlsxReaders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// A PostgreSQL server of the test's own, which the test may stop and start:
// the shared test server must stay up for the other tests.
class OwnServer
{
public:
    ~OwnServer() { stop(); }

    bool start(const QString &dir)
    {
        if (m_started)
            return true;
        if (m_failed)
            return false;
        m_dir = dir;
        m_bin = binDir();
        const int port = 56000 + int(QCoreApplication::applicationPid() % 900);
        QProcess p;
        p.start(QStringLiteral(HOF_SOURCE_DIR "/tools/pg-test-server.sh"),
                {QStringLiteral("start"), dir, QString::number(port)});
        if (m_bin.isEmpty() || !p.waitForFinished(120000) || p.exitCode() != 0) {
            m_failed = true;
            return false;
        }
        QFile info(dir + QStringLiteral("/connection.txt"));
        if (!info.open(QIODevice::ReadOnly))
            return (m_failed = true, false);
        m_data = m_dir + QStringLiteral("/data");
        m_socket = m_dir;
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("port="))
                m_port = line.mid(5).toInt();
            else if (line.startsWith("data="))
                m_data = QString::fromLocal8Bit(line.mid(5));
            else if (line.startsWith("socket="))
                m_socket = QString::fromLocal8Bit(line.mid(7));
        }
        m_started = m_port > 0;
        m_failed = !m_started;
        return m_started;
    }

    int port() const { return m_port; }

    QString connect() const
    {
        return QStringLiteral(
                   "Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=hoftest;User ID=postgres")
            .arg(m_port);
    }

    bool ensureChain()
    {
        if (m_chain)
            return true;
        {
            QSqlDatabase db = open(QStringLiteral("ownmake"));
            if (!db.isOpen())
                return false;
            DemoChainOptions o;
            o.stores = 4;
            o.items = 20;
            o.days = 5;
            o.lastDay = QDate(2026, 12, 11);
            DemoChain(o).generate(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ownmake"));
        m_chain = true;
        return true;
    }

    // A second connection takes the table and keeps it until unlock() or
    // the server stops.
    bool lock(const QString &table)
    {
        m_locker = open(QStringLiteral("ownlock"));
        if (!m_locker.isOpen())
            return false;
        QSqlQuery q(m_locker);
        return q.exec(QStringLiteral("BEGIN")) &&
               q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
    }
    void unlock()
    {
        if (m_locker.isOpen()) {
            QSqlQuery(m_locker).exec(QStringLiteral("ROLLBACK"));
            m_locker.close();
        }
        m_locker = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("ownlock"));
    }

    // True once a statement of another session waits for the lock.
    bool waitForBlockedStatement(const QProcess &run, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && run.state() == QProcess::Running) {
            QSqlQuery q(m_locker);
            // pg_locks is read live; pg_stat_activity would be frozen for the
            // locker's open transaction.
            if (q.exec(QStringLiteral("select count(*) from pg_locks where not granted")) && q.next() &&
                q.value(0).toInt() > 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stopImmediately()
    {
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
        unlock();
    }

    bool restart()
    {
        return pgCtl(
            {QStringLiteral("-l"), m_socket + QStringLiteral("/server.log"), QStringLiteral("-o"),
             QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off")
                 .arg(m_port)
                 .arg(m_socket),
             QStringLiteral("start")});
    }

    void stop()
    {
        if (!m_started)
            return;
        unlock();
        QProcess p;
        p.start(QStringLiteral(HOF_SOURCE_DIR "/tools/pg-test-server.sh"),
                {QStringLiteral("stop"), m_dir, QString::number(m_port)});
        p.waitForFinished(60000);
        m_started = false;
        QDir(m_dir).removeRecursively();
    }

private:
    static QString binDir()
    {
        QStringList found =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(found.begin(), found.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        return found.isEmpty()
                   ? QString()
                   : QStringLiteral("/usr/lib/postgresql/") + found.last() + QStringLiteral("/bin");
    }

    bool pgCtl(QStringList args)
    {
        args = QStringList{m_bin + QStringLiteral("/pg_ctl"),
                           QStringLiteral("-D"),
                           m_data,
                           QStringLiteral("-w"),
                           QStringLiteral("-t"),
                           QStringLiteral("60")} +
               args;
        QProcess p;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
                        args);
        else
            p.start(args.takeFirst(), args);
        return p.waitForFinished(90000) && p.exitCode() == 0;
    }

    QSqlDatabase open(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("hoftest"));
        db.open();
        return db;
    }

    QString m_dir;
    QString m_data;   // where the server's files are: in m_dir, or in /tmp
    QString m_socket; // when the postgres user cannot enter m_dir
    QString m_bin;
    int m_port = 0;
    bool m_started = false;
    bool m_failed = false;
    bool m_chain = false;
    QSqlDatabase m_locker;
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
    OwnServer m_server;

    // Outside the test's private folder: the server runs as user postgres.
    static QString ownServerDir()
    {
        return QDir::tempPath() + QStringLiteral("/hof-pgown-%1").arg(QCoreApplication::applicationPid());
    }

    QString readSetting(const QString &key) const
    {
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("/config")).toLocal8Bit());
        const QString value = SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), key);
        qputenv("XDG_CONFIG_HOME", old);
        return value;
    }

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
        return runAs(
            args,
            [&](QProcessEnvironment &env) {
                if (!trace.isEmpty())
                    env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
            },
            120000, exe);
    }

    // The environment a run starts with, as the tests' defaults set it.
    QProcessEnvironment runEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        return env;
    }

    // A run without a fresh hand-over; a run still going after waitMs is
    // killed and gives exit code -1.
    Run runAs(const QStringList &args, const std::function<void(QProcessEnvironment &)> &tweak, int waitMs,
              const QString &exe = QString()) const
    {
        QProcess p;
        QProcessEnvironment env = runEnvironment();
        if (tweak)
            tweak(env);
        p.setProcessEnvironment(env);
        if (!m_workDir.isEmpty())
            p.setWorkingDirectory(m_workDir);
        p.start(exe.isEmpty() ? program() : exe, args);
        Run r;
        if (!p.waitForFinished(waitMs)) {
            p.kill();
            p.waitForFinished();
            r.err = QString::fromUtf8(p.readAllStandardError());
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

    void writeIni(const QString &extra = QString()) const
    {
        QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n") + extra).toUtf8());
    }

    // A file's text; the byte-order mark a CSV export starts with is dropped,
    // as its readers drop it.
    static QString readText(const QString &path)
    {
        QFile f(path);
        QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir d(root());
        for (const char *sub : {"BIN", "DAT", "LOG", "config"})
            QVERIFY(d.mkpath(QString::fromLatin1(sub)));
        QVERIFY(QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program()));
        writeIni();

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
                QSqlDatabase admin =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
                admin.setHostName(pg.host);
                admin.setPort(pg.port);
                admin.setUserName(pg.user);
                admin.setDatabaseName(pg.database);
                QVERIFY(admin.open());
                QSqlQuery q(admin);
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS hofbatch"));
                QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE hofbatch")),
                         qPrintable(q.lastError().text()));
                admin.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("admin"));
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("makepg"));
                db.setHostName(pg.host);
                db.setPort(pg.port);
                db.setUserName(pg.user);
                db.setDatabaseName(QStringLiteral("hofbatch"));
                QVERIFY(db.open());
                DemoChain(o).generate(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("makepg"));
            m_pgConnect =
                QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=hofbatch;User ID=%3;Password=")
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
        QTest::newRow("no report") << QStringList{QStringLiteral("--batch")}
                                   << QStringLiteral("--batch needs a value");
        QTest::newRow("unknown report") << QStringList{QStringLiteral("--batch"), QStringLiteral("weekly")}
                                        << QStringLiteral("unknown report: weekly");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--colour")}
            << QStringLiteral("unknown option: --colour");
        QTest::newRow("bad basis") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                  QStringLiteral("--basis"), QStringLiteral("weight")}
                                   << QStringLiteral("--basis takes amount or quantity");
        QTest::newRow("store not in list")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--stores"), QStringLiteral("S001,NOPE")}
            << QStringLiteral("store NOPE is not in the list");
        QTest::newRow("category not in list")
            << QStringList{QStringLiteral("--batch"),  QStringLiteral("store-period"),
                           QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"),  QStringLiteral("999")}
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
        for (const char *word :
             {"--batch REPORT", "single-day", "store-period", "--begin", "--end", "--stores", "--types",
              "--basis", "--csv", "--pdf", "--connect", "HOF_SQL_TRACE", "Exit status"})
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
        QStringList args{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                         QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                         QStringLiteral("--stores"), QStringLiteral("all"),
                         QStringLiteral("--types"),  QStringLiteral("all"),
                         QStringLiteral("--csv"),    csv,
                         QStringLiteral("--pdf"),    pdf};
        if (postgres)
            args << QStringLiteral("--connect") << m_pgConnect;
        const Run r = run(args, trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Standard error is no terminal here: a run that succeeds says nothing.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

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
            << QStringList{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                           QStringLiteral("--end"),    QStringLiteral("2001/01/01"),
                           QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"),  QStringLiteral("all")}
            << QStringLiteral("當日無資料");
        QTest::newRow("not a date") << QStringList{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                                                   QStringLiteral("--end"),    QStringLiteral("2026/02/30"),
                                                   QStringLiteral("--stores"), QStringLiteral("all")}
                                    << QStringLiteral("請指定查詢日期");
        QTest::newRow("no store") << QStringList{QStringLiteral("--batch"), QStringLiteral("store-period")}
                                  << QStringLiteral("請先指定分店代號或選擇全部的分店..");
        // A reversed period would print every opening stock as a loss.
        for (const QString &report : {QStringLiteral("store-period"), QStringLiteral("gross-profit")}) {
            const QString out = root() + QStringLiteral("/reversed-") + report;
            QTest::newRow(qPrintable(report + QStringLiteral(" reversed period")))
                << QStringList{QStringLiteral("--batch"),  report,
                               QStringLiteral("--begin"),  QStringLiteral("2026/12/11"),
                               QStringLiteral("--end"),    QStringLiteral("2026/12/01"),
                               QStringLiteral("--stores"), QStringLiteral("all"),
                               QStringLiteral("--types"),  QStringLiteral("all"),
                               QStringLiteral("--csv"),    out + QStringLiteral(".csv"),
                               QStringLiteral("--pdf"),    out + QStringLiteral(".pdf"),
                               QStringLiteral("--xls"),    out + QStringLiteral(".xls")}
                << QStringLiteral("日期區間的開始日大於結束日");
        }
    }
    void refusalsExitWithOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused report writes no file.
        for (qsizetype i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == QStringLiteral("--csv") || args[i] == QStringLiteral("--pdf") ||
                args[i] == QStringLiteral("--xls"))
                QVERIFY2(!QFileInfo::exists(args[i + 1]), qPrintable(args[i + 1]));
        }
    }

    // Dates are given as the window shows them under the installation's
    // calendar code, and every report queries the day they name. Left out,
    // both dates are yesterday in that form, which must be accepted too.
    void datesInTheDisplayFormOfEveryCode_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("begin"); // 2026/12/09
        QTest::addColumn<QString>("end");   // 2026/12/11
        QTest::addColumn<QStringList>("report");

        const struct
        {
            const char *code, *sep, *begin, *end;
        } codes[] = {
            {"CC/MM/DD", "/", "115/12/09", "115/12/11"},
            {"CCMMDD", "/", "1151209", "1151211"},
            {"YY/MM/DD", "/", "26/12/09", "26/12/11"},
            {"YYMMDD", "/", "261209", "261211"},
            {"YYYY/MM/DD", "/", "2026/12/09", "2026/12/11"},
            {"DD.MM.YYYY", "/", "09.12.2026", "11.12.2026"},
            // No day in the code: date fields show whole dates.
            {"YYYY/MM", "/", "2026/12/09", "2026/12/11"},
            {"CC/MM/DD", "-", "115-12-09", "115-12-11"},
        };
        const QStringList reports[] = {
            {QStringLiteral("single-day")},
            {QStringLiteral("store-period")},
            {QStringLiteral("gross-profit")},
            {QStringLiteral("production-usage"), QStringLiteral("--materials"), QStringLiteral("all")},
            {QStringLiteral("distribution-usage"), QStringLiteral("--materials"), QStringLiteral("all")},
        };
        for (const auto &c : codes) {
            for (const QStringList &report : reports) {
                QTest::addRow("%s sep %s %s", c.code, c.sep, qPrintable(report.first()))
                    << QStringLiteral("Calendar=%1\r\nDateSep=%2\r\n")
                           .arg(QLatin1String(c.code), QLatin1String(c.sep))
                    << QString::fromLatin1(c.begin) << QString::fromLatin1(c.end) << report;
            }
        }
    }
    void datesInTheDisplayFormOfEveryCode()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QStringList, report);
        writeIni(calendar);
        const auto restore = qScopeGuard([this] { writeIni(); });
        const QString trace = root() + QStringLiteral("/dates-trace.txt");
        const QStringList selection{QStringLiteral("--stores"), QStringLiteral("all"),
                                    QStringLiteral("--types"), QStringLiteral("all")};
        const QStringList rest = selection + report.mid(1);
        const bool singleDay = report.first() == QLatin1String("single-day");

        QFile::remove(trace);
        Run r = run(QStringList{QStringLiteral("--batch"), report.first(), QStringLiteral("--begin"), begin,
                                QStringLiteral("--end"), end} +
                        rest,
                    trace);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QString traced = readText(trace);
        QVERIFY2(traced.contains(QStringLiteral("'2026/12/11 00:00:00'")), qPrintable(traced.left(400)));
        if (!singleDay)
            QVERIFY2(traced.contains(QStringLiteral("'2026/12/09 00:00:00'")), qPrintable(traced.left(400)));

        // The default dates: there are no figures for them, but the day is
        // asked for.
        QFile::remove(trace);
        r = run(QStringList{QStringLiteral("--batch"), report.first()} + rest, trace);
        for (const char *refusal : {"請指定查詢日期", "日期區間的格式錯誤", "日期格式錯誤"})
            QVERIFY2(!r.err.contains(QString::fromUtf8(refusal)), qPrintable(r.err));
        traced = readText(trace);
        const QString yesterday = QLatin1Char('\'') +
                                  QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy/MM/dd")) +
                                  QStringLiteral(" 00:00:00'");
        QVERIFY2(traced.contains(yesterday), qPrintable(r.err + traced.left(400)));
    }

    void relativeOutputNamesFollowTheCallersFolder()
    {
        const QString here = root() + QStringLiteral("/reports");
        QVERIFY(QDir().mkpath(here));
        m_workDir = here;
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                 QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                 QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"),
                 QStringLiteral("day.csv"), QStringLiteral("--pdf"), QStringLiteral("sub/../day.pdf")});
        m_workDir.clear();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.csv")));
        QVERIFY(QFile::exists(here + QStringLiteral("/day.pdf")));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/BIN/day.csv")));
    }

    void xlsxHoldsTheReportLines()
    {
        // --xlsx beside --csv: the workbook holds the same lines, trimmed,
        // below the F0.. row; relative names follow the caller's folder.
        const QString here = root() + QStringLiteral("/xlsx");
        QVERIFY(QDir().mkpath(here));
        m_workDir = here;
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"),
                           QStringLiteral("day.csv"), QStringLiteral("--xlsx"), QStringLiteral("日報.xlsx")});
        m_workDir.clear();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QList<QStringList> expected;
        QStringList names;
        for (int c = 0; c < 20; ++c)
            names.append(QStringLiteral("F%1").arg(c));
        expected.append(names);
        for (QStringList row : XlsxReaders::parseCsv(readText(here + QStringLiteral("/day.csv")))) {
            for (QString &cell : row)
                cell = cell.trimmed();
            expected.append(row);
        }
        expected = XlsxReaders::normalised(expected);
        QVERIFY(expected.size() > 10);
        QString error;
        const auto sheets = XlsxReaders::openpyxl(here + QStringLiteral("/日報.xlsx"), nullptr, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The figures are number cells (openpyxl's "#") whose values read as the texts.
        QList<QStringList> sheet = sheets.value(QStringLiteral("REPORT"));
        for (QStringList &row : sheet)
            for (QString &cell : row)
                if (cell.startsWith(QLatin1Char('#')))
                    cell.remove(0, 1);
        QCOMPARE(sheet, expected);
    }

    void otherReportsProduceCsv_data()
    {
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("gross-profit")
            << QStringList{QStringLiteral("gross-profit")} << QStringLiteral("分店產銷毛利表");
        QTest::newRow("production-usage") << QStringList{QStringLiteral("production-usage"),
                                                         QStringLiteral("--materials"), QStringLiteral("all")}
                                          << QString();
        QTest::newRow("distribution-usage")
            << QStringList{QStringLiteral("distribution-usage"), QStringLiteral("--materials"),
                           QStringLiteral("all")}
            << QString();
    }
    void otherReportsProduceCsv()
    {
        QFETCH(QStringList, report);
        QFETCH(QString, firstLine);
        const QString csv = root() + QStringLiteral("/other.csv");
        QFile::remove(csv);
        QStringList args{QStringLiteral("--batch")};
        args << report.first() << QStringLiteral("--begin") << QStringLiteral("2026/12/09")
             << QStringLiteral("--end") << QStringLiteral("2026/12/11") << QStringLiteral("--stores")
             << QStringLiteral("all") << QStringLiteral("--types") << QStringLiteral("all")
             << QStringLiteral("--csv") << csv;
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
        const Run r = run({QStringLiteral("--batch"), QStringLiteral("store-period"),
                           QStringLiteral("--begin"), QStringLiteral("2026/12/09"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                           QStringLiteral("--connect"), m_pgConnect});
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
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                 QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                QString(), QString(), group, user);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("資料整理中")));
    }

    // The single-day report of the fixture with the given output options.
    QStringList reportArgs(const QStringList &outputs) const
    {
        return QStringList{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                           QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                           QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"),  QStringLiteral("all")} +
               outputs;
    }

    static QByteArray fileState(const QString &path)
    {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QByteArrayLiteral("absent");
        QByteArray state = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(quint64(st.st_rdev));
        QFile f(path);
        if (S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
            state += ' ' + f.readAll();
        return state;
    }

    void usageErrorsForOutputNames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // Through the shell, which can pass bytes that are not UTF-8.
        QTest::newRow("--csv empty") << QStringLiteral("--csv ''")
                                     << QStringLiteral("--csv needs a file name");
        QTest::newRow("--xls empty") << QStringLiteral("--xls ''")
                                     << QStringLiteral("--xls needs a file name");
        QTest::newRow("--pdf= empty")
            << QStringLiteral("--pdf=") << QStringLiteral("--pdf needs a file name");
        QTest::newRow("name not UTF-8") << QStringLiteral("--csv \"$(printf 'day\\377.csv')\"")
                                        << QStringLiteral("cannot be written in the locale's character set");
    }
    void usageErrorsForOutputNames()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        const QString folder = root() + QStringLiteral("/names");
        QVERIFY(QDir().mkpath(folder));
        m_workDir = folder;
        const Run r =
            run({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" ") + script, program(),
                 QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                 QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                QString(), QStringLiteral("/bin/sh"));
        m_workDir.clear();
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void outputFaults_data()
    {
        QTest::addColumn<QString>("place");  // what the target is and where
        QTest::addColumn<QString>("option"); // --csv, --xls or --pdf
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString full = QStringLiteral("磁碟空間不足");
        for (const char *option : {"--csv", "--xls", "--pdf"}) {
            const QString o = QString::fromLatin1(option);
            QTest::addRow("full disk, %s", option) << QStringLiteral("full") << o << 1 << full;
        }
        QTest::newRow("8 KiB free, --xls") << QStringLiteral("8k") << QStringLiteral("--xls") << 1 << full;
        QTest::newRow("8 KiB free, --pdf") << QStringLiteral("8k") << QStringLiteral("--pdf") << 1 << full;
        QTest::newRow("file size limit, --pdf")
            << QStringLiteral("fsize") << QStringLiteral("--pdf") << 1 << QStringLiteral("超過檔案大小上限");
        QTest::newRow("read-only file system, --csv")
            << QStringLiteral("rofs") << QStringLiteral("--csv") << 1 << QStringLiteral("唯讀的檔案系統");
        QTest::newRow("device node, --xls")
            << QStringLiteral("device") << QStringLiteral("--xls") << 1 << QStringLiteral("不是一般檔案");
        QTest::newRow("device node, --pdf")
            << QStringLiteral("device") << QStringLiteral("--pdf") << 1 << QStringLiteral("不是一般檔案");
        QTest::newRow("FIFO, --csv") << QStringLiteral("fifo") << QStringLiteral("--csv") << 1
                                     << QStringLiteral("不是一般檔案");
        QTest::newRow("folder, --pdf")
            << QStringLiteral("folder") << QStringLiteral("--pdf") << 1 << QStringLiteral("是一個資料夾");
        QTest::newRow("damaged template, --xls") << QStringLiteral("template") << QStringLiteral("--xls") << 1
                                                 << QStringLiteral("Report.xls 無法使用");
        QTest::newRow("link to an earlier file, --csv")
            << QStringLiteral("link") << QStringLiteral("--csv") << 0 << QString();
    }
    void outputFaults()
    {
        QFETCH(QString, place);
        QFETCH(QString, option);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString folder = root() + QStringLiteral("/faults");
        QVERIFY(QDir().mkpath(folder));
        QString target = folder + QStringLiteral("/report.") + option.mid(2);
        QString written = target; // the file that receives the report
        QStringList names{QFileInfo(target).fileName()};
        QString why;
        bool mounted = false;
        QString exe;
        QStringList prefix;
        const QByteArray earlier("an earlier report the user keeps\n");
        const auto writeEarlier = [&](const QString &path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(earlier);
        };
        if (place == QLatin1String("full") || place == QLatin1String("8k") ||
            place == QLatin1String("rofs")) {
            const bool readOnly = place == QLatin1String("rofs");
            if (!SmallTmpfs::mount(folder, 1024, &why, readOnly))
                QSKIP(qPrintable(why));
            mounted = true;
            if (readOnly) {
                names.clear();
            } else {
                writeEarlier(target);
                QVERIFY(SmallTmpfs::fill(folder, place == QLatin1String("8k") ? 8192 : 0));
            }
        } else if (place == QLatin1String("fsize")) {
            writeEarlier(target);
            exe = QStringLiteral("prlimit");
            prefix = QStringList{QStringLiteral("--fsize=8192"), QStringLiteral("--"), program()};
        } else if (place == QLatin1String("device")) {
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            QCOMPARE(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
        } else if (place == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        } else if (place == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(target));
        } else if (place == QLatin1String("template")) {
            writeEarlier(target);
            QFile t(root() + QStringLiteral("/BIN/Report.xls"));
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(QByteArray(3000, '\x5a'));
        } else if (place == QLatin1String("link")) {
            written = folder + QStringLiteral("/kept.csv");
            names.append(QStringLiteral("kept.csv"));
            writeEarlier(written);
            QVERIFY(QFile::link(QStringLiteral("kept.csv"), target));
        }
        const QByteArray before = fileState(target);

        const Run r = run(prefix + reportArgs({option, target}), QString(), exe);
        const QByteArray after = fileState(target);
        const QByteArray writtenAfter = fileState(written);
        const bool linkKept = QFileInfo(target).isSymLink();
        const QStringList strays = SmallTmpfs::strays(folder, names);
        if (mounted)
            SmallTmpfs::unmount(folder);
        QFile::remove(root() + QStringLiteral("/BIN/Report.xls"));
        QDir(folder).removeRecursively();

        QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QCOMPARE(strays, QStringList());
        if (exitCode == 0) {
            QVERIFY(linkKept);
            QVERIFY(writtenAfter.contains(QStringLiteral("分店進銷存日報表").toUtf8()));
        } else {
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            if (place != QLatin1String("template"))
                QVERIFY2(r.err.contains(target), qPrintable(r.err));
            QCOMPARE(after, before);
        }
    }

    void twoRunsWriteTheSameFiles()
    {
        // Started one after the other as fast as the hand-over allows, both
        // write the same workbook and PDF; each file is one run's whole file.
        const QString xls = root() + QStringLiteral("/both.xls");
        const QString pdf = root() + QStringLiteral("/both.pdf");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        QProcess runs[2];
        for (QProcess &p : runs) {
            handOver();
            p.setProcessEnvironment(env);
            p.start(program(), reportArgs({QStringLiteral("--xls"), xls, QStringLiteral("--pdf"), pdf}));
            QVERIFY(p.waitForStarted());
            // The next start needs the hand-over this one takes.
            QElapsedTimer waited;
            waited.start();
            while (readText(root() + QStringLiteral("/config/hof-suite/SYS.ini"))
                       .contains(QStringLiteral("T01")) &&
                   waited.elapsed() < 30000 && p.state() == QProcess::Running)
                QTest::qWait(20);
        }
        for (QProcess &p : runs) {
            // A run may have ended while the next one was being started.
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(120000));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     p.readAllStandardError().constData());
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QCOMPARE(text.exitCode(), 0);
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("頁次:1/")));
        QProcess xlrd;
        xlrd.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT').nrows)"),
             xls});
        QVERIFY(xlrd.waitForFinished());
        QVERIFY2(xlrd.exitCode() == 0, xlrd.readAllStandardError().constData());
        QVERIFY(xlrd.readAllStandardOutput().trimmed().toInt() > 5);
        const QStringList strays =
            QDir(root()).entryList({QStringLiteral(".both*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(strays, QStringList());
    }

    void secondStartWithoutHandOverIsRefused()
    {
        handOver();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
        env.remove(QStringLiteral("HOF_DEVENV"));
        p.setProcessEnvironment(env);
        const QStringList args{QStringLiteral("--batch"),  QStringLiteral("single-day"),
                               QStringLiteral("--end"),    QStringLiteral("2001/01/01"),
                               QStringLiteral("--stores"), QStringLiteral("all")};
        p.start(program(), args);
        QVERIFY(p.waitForFinished(120000));
        QVERIFY(
            !QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("無法連線主選單資料庫!")));
        // The values were taken by the first start.
        p.start(program(), args);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(
            QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("無法連線主選單資料庫!")));
    }

    void unreachableServerIsReportedAndEnds()
    {
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                 QStringLiteral(
                     "Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Password=secret")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("連線失敗!")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("secret")));
        const QString runLog = readText(root() + QStringLiteral("/LOG/HOF0318.LOG"));
        QVERIFY(runLog.contains(QStringLiteral(" => Retry count = 3\r\n")));
        QVERIFY(!readText(root() + QStringLiteral("/LOG/HOF0318.ERR")).contains(QStringLiteral("secret")));
    }

    // ---- A report is produced whole or not at all ----

    // A copy of the SQLite chain with one change; the run is pointed at it.
    QString damagedChain(const QString &name, const QString &sql) const
    {
        const QString file = root() + QStringLiteral("/DAT/") + name + QStringLiteral(".db");
        QFile::remove(file);
        if (!QFile::copy(m_sqliteFile, file))
            return QString();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        if (!sql.isEmpty()) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
                db.setDatabaseName(file);
                if (!db.open())
                    return QString();
                QSqlQuery q(db);
                for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    if (!q.exec(statement)) {
                        qWarning() << q.lastError().text();
                        return QString();
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        }
        return file;
    }

    static QStringList reportArgs(const QString &report, const QString &csv)
    {
        QStringList args{QStringLiteral("--batch"),  report,
                         QStringLiteral("--begin"),  QStringLiteral("2026/12/09"),
                         QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                         QStringLiteral("--stores"), QStringLiteral("all"),
                         QStringLiteral("--types"),  QStringLiteral("all"),
                         QStringLiteral("--csv"),    csv};
        if (report.endsWith(QLatin1String("-usage")))
            args << QStringLiteral("--materials") << QStringLiteral("all")
                 << QStringLiteral("--print-detail");
        return args;
    }

    void missingTableOrDamagedDatabaseWritesNoFile_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("damage");
        const struct
        {
            const char *report;
            const char *table;
        } reads[] = {
            {"single-day", "PRODRPT"},
            {"single-day", "MenuItem"},
            {"single-day", "STORE"},
            {"single-day", "MenuType"},
            {"store-period", "PRODRPT"},
            {"store-period", "MenuItem"},
            {"gross-profit", "po_i"},
            {"gross-profit", "Matlist"},
            {"gross-profit", "PRODRPT"},
            {"production-usage", "MATLIST"},
            {"production-usage", "MATUSAGE"},
            {"production-usage", "PRODRPT"},
            {"distribution-usage", "MATLIST"},
            {"distribution-usage", "MATUSAGE"},
            {"distribution-usage", "ProdPlan"},
        };
        for (const auto &r : reads)
            QTest::addRow("%s without %s", r.report, r.table)
                << QString::fromLatin1(r.report)
                << QStringLiteral("DROP TABLE %1").arg(QLatin1String(r.table));
        QTest::newRow("usage with a changed schema")
            << QStringLiteral("production-usage")
            << QStringLiteral("ALTER TABLE MATUSAGE RENAME COLUMN UQty1 TO UsePerUnit");
        QTest::newRow("period with a changed schema")
            << QStringLiteral("store-period")
            << QStringLiteral("ALTER TABLE PRODRPT RENAME COLUMN SaleQty TO Sold");
        QTest::newRow("empty database") << QStringLiteral("single-day") << QStringLiteral("<empty>");
        QTest::newRow("corrupt database")
            << QStringLiteral("production-usage") << QStringLiteral("<corrupt>");
    }
    void missingTableOrDamagedDatabaseWritesNoFile()
    {
        QFETCH(QString, report);
        QFETCH(QString, damage);
        QString chain;
        if (damage == QLatin1String("<empty>") || damage == QLatin1String("<corrupt>")) {
            chain = root() + QStringLiteral("/DAT/broken.db");
            QFile f(chain);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == QLatin1String("<corrupt>")) {
                // A real header, then pages of noise.
                QFile good(m_sqliteFile);
                QVERIFY(good.open(QIODevice::ReadOnly));
                f.write(good.read(100));
                for (int i = 0; i < 64 * 1024; ++i)
                    f.putChar(char((i * 7919) & 0xFF));
            }
            f.close();
        } else {
            chain = damagedChain(QStringLiteral("damaged"), damage);
            QVERIFY(!chain.isEmpty());
        }
        const QString csv = root() + QStringLiteral("/damaged.csv");
        QFile::remove(csv);
        const Run r = run(reportArgs(report, csv) << QStringLiteral("--connect")
                                                  << QStringLiteral("Provider=SQLite;Data Source=") + chain);
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QVERIFY2(!QFile::exists(csv), "no file for a report that is not whole");
        QVERIFY2(r.err.contains(QStringLiteral("執行錯誤")) || r.err.contains(QStringLiteral("連線失敗")),
                 qPrintable(r.err));
    }

    // The material usage analysis stops at the first failed statement
    // instead of reporting one failure per item.
    void usageStopsAtTheFirstFailure()
    {
        const QString chain = damagedChain(QStringLiteral("noprod"), QStringLiteral("DROP TABLE PRODRPT"));
        QVERIFY(!chain.isEmpty());
        const Run r =
            run(reportArgs(QStringLiteral("production-usage"), root() + QStringLiteral("/x.csv"))
                << QStringLiteral("--connect") << QStringLiteral("Provider=SQLite;Data Source=") + chain);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QStringLiteral("執行錯誤")), 1);
        QVERIFY(r.err.contains(QStringLiteral("fmHOF0318_GetProdQty")));
    }

    // ---- A strict command line ----

    void mistypedCommandsAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList day{QStringLiteral("single-day"), QStringLiteral("--stores"),
                              QStringLiteral("all")};
        QTest::newRow("single dash") << (QStringList{QStringLiteral("-batch")} + day)
                                     << QStringLiteral("unknown option: -batch");
        QTest::newRow("capital B") << (QStringList{QStringLiteral("--Batch")} + day)
                                   << QStringLiteral("unknown option: --Batch");
        QTest::newRow("options without --batch")
            << QStringList{QStringLiteral("--end"), QStringLiteral("2026/12/11"), QStringLiteral("--stores"),
                           QStringLiteral("all")}
            << QStringLiteral("--batch REPORT is required");
        QTest::newRow("a bare word") << QStringList{QStringLiteral("single-day")}
                                     << QStringLiteral("unknown option: single-day");
        QTest::newRow("option twice") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                     QStringLiteral("--end"),   QStringLiteral("2026/12/10"),
                                                     QStringLiteral("--end"),   QStringLiteral("2026/12/11")}
                                      << QStringLiteral("--end is given more than once");
        QTest::newRow("zero timeout") << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                                                     QStringLiteral("--timeout"), QStringLiteral("0")}
                                      << QStringLiteral("--timeout takes a whole number of seconds");
        QTest::newRow("two connection sources")
            << QStringList{QStringLiteral("--batch"),       QStringLiteral("single-day"),
                           QStringLiteral("--connect"),     QStringLiteral("x=1"),
                           QStringLiteral("--connect-env"), QStringLiteral("HOFC")}
            << QStringLiteral("exclude each other");
        QTest::newRow("misspelled connect with a password")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"),
                           QStringLiteral("--conect=Provider=SQLite;Password=Sec9ret")}
            << QStringLiteral("unknown option: --conect\n");
        QTest::newRow("user without group and menu")
            << QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--user"),
                           QStringLiteral("T01")}
            << QStringLiteral("go together");
    }
    void mistypedCommandsAreUsageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // A window started by mistake would never end on this platform.
        const Run r = runAs(args, {}, 30000);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Try --help.")));
        QVERIFY(!r.err.contains(QStringLiteral("Sec9ret")));
    }

    void windowWithoutDisplayEndsWithOneLine()
    {
        const Run r = runAs(
            {},
            [](QProcessEnvironment &env) {
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                env.remove(QStringLiteral("DISPLAY"));
                env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            },
            30000);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY2(r.err.contains(QStringLiteral("--batch")), qPrintable(r.err));

        // A display that is named but does not answer: no core dump either.
        const Run named = runAs(
            {},
            [](QProcessEnvironment &env) {
                env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
                env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            },
            30000);
        QCOMPARE(named.exitCode, 2);
        QVERIFY2(named.err.contains(QStringLiteral("無法開啟視窗")), qPrintable(named.err));
        QCOMPARE(named.err.trimmed().count(QLatin1Char('\n')), 0);
    }

    // ---- Damaged inputs never hang ----

    void damagedCatalogueIsReportedAndTheRunGoesOn_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("targeted"); // a row of targetedJetDamages(), or -1
        QTest::newRow("cut in the middle of a page") << QStringLiteral("cut") << -1;
        QTest::newRow("bytes changed in the catalogue pages") << QStringLiteral("flip") << -1;
        QTest::newRow("fifo") << QStringLiteral("fifo") << -1;
        const QList<JetDamage> targeted = targetedJetDamages();
        for (int i = 0; i < targeted.size(); ++i)
            QTest::newRow(qPrintable(targeted[i].name)) << QStringLiteral("targeted") << i;
        QTest::newRow("cut inside a property blob") << QStringLiteral("blob cut") << -1;
    }
    void damagedCatalogueIsReportedAndTheRunGoesOn()
    {
        QFETCH(QString, damage);
        QFETCH(int, targeted);
        const QString catalogue = root() + QStringLiteral("/BIN/IDMSG.MDB");
        const QString saved = root() + QStringLiteral("/IDMSG.saved");
        QFile::remove(saved);
        QVERIFY(QFile::rename(catalogue, saved));
        auto restore = qScopeGuard([&] {
            QFile::remove(catalogue);
            QFile::rename(saved, catalogue);
        });
        const QString jet = QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb");
        if (damage == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(catalogue).constData(), 0644), 0);
        } else if (targeted >= 0 || damage == QLatin1String("blob cut")) {
            QString error;
            const QByteArray bytes = damagedJetFile(
                targeted >= 0 ? targetedJetDamages().at(targeted) : jetFileCuts().constFirst(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QFile out(catalogue);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        } else {
            QFile in(jet);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            if (damage == QLatin1String("cut")) {
                bytes.truncate(4096 * 5 + 1234);
            } else {
                // Every 61st byte of the table definition pages changed.
                for (qsizetype i = 4096; i < qMin<qsizetype>(bytes.size(), 4096 * 12); i += 61)
                    bytes[i] = char(bytes[i] ^ 0x5A);
            }
            QFile out(catalogue);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QElapsedTimer timer;
        timer.start();
        const QString csv = root() + QStringLiteral("/catalogue.csv");
        QFile::remove(csv);
        handOver();
        const Run r = runAs({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                             QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                             QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv},
                            {}, 60000);
        QVERIFY2(r.exitCode != -1, "the run ended");
        QVERIFY2(timer.elapsed() < 45000, "no hang");
        QVERIFY2(r.err.size() < 20000, qPrintable(QStringLiteral("stderr of %1 bytes").arg(r.err.size())));
        QVERIFY(!r.err.contains(QStringLiteral("mdb_col_to_string")));
        QVERIFY2(r.err.contains(QStringLiteral("InitMsgDB")), qPrintable(r.err));
        // Start-up goes on as for any catalogue that failed: the report is
        // produced, only the catalogue's texts are empty.
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(csv));
    }

    void fifoAsLogoDoesNotBlockReports()
    {
        const QString fifo = root() + QStringLiteral("/DAT/logo.fifo");
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\nLogoFile=%1\r\n").arg(fifo).toUtf8());
        ini.close();
        auto restore = qScopeGuard([&] {
            QFile back(root() + QStringLiteral("/DAT/IDPARAM.INI"));
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n").toUtf8());
        });
        const QString csv = root() + QStringLiteral("/logo.csv");
        const QString pdf = root() + QStringLiteral("/logo.pdf");
        handOver();
        const Run r = runAs({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                             QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                             QStringLiteral("--types"), QStringLiteral("all"), QStringLiteral("--csv"), csv,
                             QStringLiteral("--pdf"), pdf},
                            {}, 60000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(csv));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // ---- Secrets and messages ----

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
        QVERIFY(shown.contains("--connect"));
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
        QVERIFY(!readText(root() + QStringLiteral("/LOG/HOF0318.ERR")).contains(secret));
        QVERIFY(!readText(root() + QStringLiteral("/LOG/HOF0318.LOG")).contains(secret));
    }

    void controlCharactersAreShownEscaped()
    {
        // An escape sequence in a store id is echoed in the refusal.
        const Run store = run({QStringLiteral("--batch"), QStringLiteral("single-day"),
                               QStringLiteral("--stores"), QStringLiteral("S\x1b]0;x\x07")});
        QCOMPARE(store.exitCode, 2);
        QVERIFY(!store.err.contains(QLatin1Char('\x1b')));
        QVERIFY(!store.err.contains(QLatin1Char('\x07')));
        QVERIFY2(store.err.contains(QStringLiteral("S\\x1B]0;x\\x07")), qPrintable(store.err));
    }

    void lostLogIsSaidOnce()
    {
        const QString log = root() + QStringLiteral("/LOG");
        const QString moved = root() + QStringLiteral("/LOG.moved");
        QVERIFY(QDir().rename(log, moved));
        auto restore = qScopeGuard([&] { QDir().rename(moved, log); });
        // The unreachable server makes the run write its retries and an error record.
        const Run r =
            run({QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--connect"),
                 QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QStringLiteral("記錄檔無法寫入")), 1);
    }

    // ---- Unattended runs: identity on the command line ----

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

    // ---- The database server fails in the middle of a run ----

    void serverStoppedMidRunWritesNoFile_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("table");
        // Each table is read after the report's first statements.
        QTest::newRow("single-day") << QStringLiteral("single-day") << QStringLiteral("MenuItem");
        QTest::newRow("store-period") << QStringLiteral("store-period") << QStringLiteral("PRODRPT");
        QTest::newRow("gross-profit") << QStringLiteral("gross-profit") << QStringLiteral("po_i");
        QTest::newRow("production-usage") << QStringLiteral("production-usage") << QStringLiteral("ProdRPT");
        QTest::newRow("distribution-usage")
            << QStringLiteral("distribution-usage") << QStringLiteral("ProdPlan");
    }
    void serverStoppedMidRunWritesNoFile()
    {
        QFETCH(QString, report);
        QFETCH(QString, table);
        if (!m_server.start(ownServerDir()))
            QSKIP("no PostgreSQL server of our own can be started here");
        QVERIFY(m_server.ensureChain());
        QVERIFY(m_server.lock(table));
        const QString csv = root() + QStringLiteral("/midrun.csv");
        QFile::remove(csv);
        handOver();
        QProcess p;
        p.setProcessEnvironment(runEnvironment());
        p.start(program(), reportArgs(report, csv) << QStringLiteral("--connect") << m_server.connect());
        QVERIFY(p.waitForStarted());
        const bool waiting = m_server.waitForBlockedStatement(p, 30000);
        m_server.stopImmediately();
        const bool finished = p.waitForFinished(90000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY(m_server.restart());
        QVERIFY2(waiting,
                 qPrintable(QStringLiteral("the run did not reach the locked table: ") + err.left(2000)));
        QVERIFY(finished);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1,
                 qPrintable(QString::number(p.exitCode()) + QLatin1Char(' ') + err.left(2000)));
        QVERIFY(!QFile::exists(csv));
    }

    // --timeout ends the run at the limit on every driver, while the chain
    // waits for a lock another connection holds: the SQLite file already
    // while it is opened, the PostgreSQL table (through libpq and through
    // psqlODBC) when the report reads it.
    void timeoutEndsAtTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
        QTest::newRow("odbc") << QStringLiteral("odbc");
    }

    void timeoutEndsAtTheLimit()
    {
        QFETCH(QString, kind);
        QString connect;
        QString odbcFolder;
        const QString holderName = QStringLiteral("holder");
        auto release = qScopeGuard([&] {
            m_server.unlock();
            if (QSqlDatabase::contains(holderName)) {
                QSqlDatabase::database(holderName, false).close();
                QSqlDatabase::removeDatabase(holderName);
            }
        });
        if (kind == QLatin1String("sqlite")) {
            const QString held = root() + QStringLiteral("/DAT/held.db");
            QFile::remove(held);
            QVERIFY(QFile::copy(m_sqliteFile, held));
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            holder.setDatabaseName(held);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            connect = QStringLiteral("Provider=SQLite;Data Source=") + held;
        } else {
            if (!m_server.start(ownServerDir()))
                QSKIP("no PostgreSQL server of our own can be started here");
            QVERIFY(m_server.ensureChain());
            QVERIFY(m_server.lock(QStringLiteral("PRODRPT")));
            connect = m_server.connect();
            if (kind == QLatin1String("odbc")) {
                odbcFolder = root() + QStringLiteral("/odbc");
                if (!writeOdbcDsn(odbcFolder, QStringLiteral("hofown"), QStringLiteral("127.0.0.1"),
                                  m_server.port(), QStringLiteral("hoftest")))
                    QSKIP("Qt's ODBC driver or psqlODBC is not installed");
                connect = QStringLiteral("Provider=MSDASQL.1;Data Source=hofown;User ID=postgres;Password=;");
            }
        }
        const QString csv = root() + QStringLiteral("/timeout.csv");
        QFile::remove(csv);
        handOver();
        QElapsedTimer timer;
        timer.start();
        const Run r = runAs(
            reportArgs(QStringLiteral("single-day"), csv)
                << QStringLiteral("--timeout") << QStringLiteral("2") << QStringLiteral("--connect")
                << connect,
            [&](QProcessEnvironment &env) {
                if (!odbcFolder.isEmpty())
                    env.insert(QStringLiteral("ODBCSYSINI"), odbcFolder);
            },
            60000);
        const qint64 ms = timer.elapsed();
        qInfo("--timeout 2 on %s: %lld ms", qPrintable(kind), ms);
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("執行逾時")), qPrintable(r.err));
        QVERIFY(!QFile::exists(csv));
        // The hard stop comes 10 s after the limit: the run ended well before.
        QVERIFY2(ms < 8000, qPrintable(QString::number(ms) + QLatin1Char(' ') + r.err));
    }

    void cleanupTestCase() { m_server.stop(); }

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
        QCOMPARE(second.err.trimmed()
                     .remove(QRegularExpression(QStringLiteral("QStandardPaths:[^\n]*")))
                     .trimmed(),
                 QString());
        QCOMPARE(QFileInfo(runLog).size(), logBefore);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_DbBatchRun)
#include "tst_dbbatchrun.moc"
