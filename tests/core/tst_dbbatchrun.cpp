// Test labels: db
// The program as a user or a scheduler starts it: the real executable in a
// BIN/DAT/LOG installation, on an SQLite chain and on the PostgreSQL server.
#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"

#include "SmallTmpfs.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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

    void writeIni(const QString &extra = QString()) const
    {
        QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n") + extra).toUtf8());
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
                    << QStringLiteral("Calendar=%1\r\nDateSep=%2\r\n").arg(QLatin1String(c.code), QLatin1String(c.sep))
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
        const QStringList selection{QStringLiteral("--stores"), QStringLiteral("all"), QStringLiteral("--types"),
                                    QStringLiteral("all")};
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

    // The single-day report of the fixture with the given output options.
    QStringList reportArgs(const QStringList &outputs) const
    {
        return QStringList{QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--end"),
                           QStringLiteral("2026/12/11"), QStringLiteral("--stores"), QStringLiteral("all"),
                           QStringLiteral("--types"), QStringLiteral("all")}
               + outputs;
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
        QTest::newRow("--csv empty") << QStringLiteral("--csv ''") << QStringLiteral("--csv needs a file name");
        QTest::newRow("--xls empty") << QStringLiteral("--xls ''") << QStringLiteral("--xls needs a file name");
        QTest::newRow("--pdf= empty") << QStringLiteral("--pdf=") << QStringLiteral("--pdf needs a file name");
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
        const Run r = run({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" ") + script, program(),
                           QStringLiteral("--batch"), QStringLiteral("single-day"), QStringLiteral("--stores"),
                           QStringLiteral("all"), QStringLiteral("--types"), QStringLiteral("all")},
                          QString(), QStringLiteral("/bin/sh"));
        m_workDir.clear();
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void outputFaults_data()
    {
        QTest::addColumn<QString>("place");   // what the target is and where
        QTest::addColumn<QString>("option");  // --csv, --xls or --pdf
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString full = QStringLiteral("磁碟空間不足");
        for (const char *option : {"--csv", "--xls", "--pdf"}) {
            const QString o = QString::fromLatin1(option);
            QTest::addRow("full disk, %s", option) << QStringLiteral("full") << o << 1 << full;
        }
        QTest::newRow("8 KiB free, --xls") << QStringLiteral("8k") << QStringLiteral("--xls") << 1 << full;
        QTest::newRow("8 KiB free, --pdf") << QStringLiteral("8k") << QStringLiteral("--pdf") << 1 << full;
        QTest::newRow("file size limit, --pdf") << QStringLiteral("fsize") << QStringLiteral("--pdf") << 1
                                                << QStringLiteral("超過檔案大小上限");
        QTest::newRow("read-only file system, --csv")
            << QStringLiteral("rofs") << QStringLiteral("--csv") << 1 << QStringLiteral("唯讀的檔案系統");
        QTest::newRow("device node, --xls") << QStringLiteral("device") << QStringLiteral("--xls") << 1
                                            << QStringLiteral("不是一般檔案");
        QTest::newRow("device node, --pdf") << QStringLiteral("device") << QStringLiteral("--pdf") << 1
                                            << QStringLiteral("不是一般檔案");
        QTest::newRow("FIFO, --csv") << QStringLiteral("fifo") << QStringLiteral("--csv") << 1
                                     << QStringLiteral("不是一般檔案");
        QTest::newRow("folder, --pdf") << QStringLiteral("folder") << QStringLiteral("--pdf") << 1
                                       << QStringLiteral("是一個資料夾");
        QTest::newRow("damaged template, --xls")
            << QStringLiteral("template") << QStringLiteral("--xls") << 1 << QStringLiteral("Report.xls 無法使用");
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
        if (place == QLatin1String("full") || place == QLatin1String("8k") || place == QLatin1String("rofs")) {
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
            while (readText(root() + QStringLiteral("/config/hof-suite/SYS.ini")).contains(QStringLiteral("T01")) &&
                   waited.elapsed() < 30000 && p.state() == QProcess::Running)
                QTest::qWait(20);
        }
        for (QProcess &p : runs) {
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        QCOMPARE(text.exitCode(), 0);
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("頁次:1/")));
        QProcess xlrd;
        xlrd.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('REPORT').nrows)"),
                    xls});
        QVERIFY(xlrd.waitForFinished());
        QVERIFY2(xlrd.exitCode() == 0, xlrd.readAllStandardError().constData());
        QVERIFY(xlrd.readAllStandardOutput().trimmed().toInt() > 5);
        const QStringList strays = QDir(root()).entryList({QStringLiteral(".both*")}, QDir::Files | QDir::Hidden);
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
