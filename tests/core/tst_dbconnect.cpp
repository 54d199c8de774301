// Test labels: db
#include "database/ConnectionString.h"
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "database/Session.h"
#include "database/StatementCanceller.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/SettingsStore.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "ScratchDatabase.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <thread>

using namespace hof;
using namespace hof::test;

namespace {

QString readText(const QString &path)
{
    return QString::fromUtf8(TestInstall::readFile(path));
}

QStringList retryLines(const QString &log)
{
    QStringList out;
    for (const QString &line : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QStringLiteral(" => "));
        out.append(at >= 0 ? line.mid(at + 4) : line);
    }
    return out;
}

// Runs action once the run log shows the given line, from a second thread,
// while ConnectADO pauses between attempts.
class WhenLogged
{
public:
    WhenLogged(QString line, std::function<void()> action)
        : m_thread([this, line = std::move(line), action = std::move(action)] {
              for (int i = 0; i < 3000 && !m_stop; ++i) {
                  if (readText(ReportConfig().gsLogFile).contains(line)) {
                      action();
                      m_done = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~WhenLogged()
    {
        m_stop = true;
        m_thread.join();
    }
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

void storeHandOver(const QString &apid, const QString &cnstr, const QString &password)
{
    SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), apid);
    SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), apid, cnstr);
    SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("DBPWD"), apid,
                               Encrypt(password, QString::fromLatin1(kDefaultPwdKey)));
}

} // namespace

class TestDbConnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openAndRead_data() { addDatabaseRows(); }
    void openAndRead();
    void failingStatement_data() { addDatabaseRows(); }
    void failingStatement();
    void statementTrace_data() { addDatabaseRows(); }
    void statementTrace();
    void timeLimitEndsStatement_data() { addDatabaseRows(); }
    void timeLimitEndsStatement();

    void sqliteLeftFunction();
    void sqliteMissingFileIsNotCreated();
    void jetProviderOnSqliteFile();

    void retriesUntilServerAnswers_data() { addDatabaseRows(); }
    void retriesUntilServerAnswers();
    void serverNeverAnswers();

    void initGcnt_data() { addDatabaseRows(); }
    void initGcnt();
    void initGcntPasswordInsertion_data();
    void initGcntPasswordInsertion();
    void initGcntAppIdArgument();
    void initGcntCommandTimeout();
    void initGcntNoConnectionString();
    void initGcntFailsWithNetwork();
    void initGcntFailsWithoutNetwork();
    void initGcntDevelopmentEnvironment();
};

void TestDbConnect::init()
{
    setConnectRetryPauseForTesting(0);
    setNetworkProbeForTesting({});
    qunsetenv("HOF_DEVENV");
    qunsetenv("HOF_SQL_TRACE");
}

void TestDbConnect::cleanup()
{
    setConnectRetryPauseForTesting(-1);
    setNetworkProbeForTesting({});
}

// Every check below runs on the connection named gCnn, which ScratchDatabase opens for the kind
// fetched from the data row.
void TestDbConnect::openAndRead()
{
    QFETCH(QString, kind);
    TestInstall install;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    QVERIFY(db.chain().isOpen());
    // The connection is registered under the name gCnn, and no unnamed default Qt connection is
    // created next to it.
    QCOMPARE(db.chain().name(), QStringLiteral("gCnn"));
    QCOMPARE(db.chain().database().connectionName(), QStringLiteral("gCnn"));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));

    db.chain().execute(
        QStringLiteral("CREATE TABLE Store (StoreID VARCHAR(10), StoreName VARCHAR(40), Qty INTEGER)"));
    // One multi-row VALUES list: rowsAffected must count both rows, and a statement without a
    // result set gives a record set that is already at eof.
    RecordSet ins = db.chain().execute(QStringLiteral(
        "INSERT INTO Store (StoreID, StoreName, Qty) VALUES ('S01', '台北店', 3), ('S02', NULL, 4)"));
    QCOMPARE(ins.rowsAffected(), 2);
    QVERIFY(ins.eof());

    RecordSet rs =
        db.chain().execute(QStringLiteral("SELECT StoreID, StoreName, Qty FROM Store ORDER BY StoreID"));
    QVERIFY(!rs.eof());
    QCOMPARE(rs.fieldCount(), 3);
    // PostgreSQL names the fields in lower case; lookups ignore the case.
    QCOMPARE(rs.text(QStringLiteral("STOREID")), QStringLiteral("S01"));
    QCOMPARE(rs.text(QStringLiteral("storename")), QStringLiteral("台北店"));
    QCOMPARE(rs.value(QStringLiteral("Qty")).toInt(), 3);
    // The column found by a name in another case is reported as numeric through its index.
    QVERIFY(rs.isNumberField(rs.indexOf(QStringLiteral("QTY"))));
    rs.moveNext();
    QVERIFY(!rs.eof());
    // The second row's NULL reads as isNull, and as an empty QString through text().
    QVERIFY(rs.isNull(QStringLiteral("StoreName")));
    QCOMPARE(rs.text(QStringLiteral("StoreName")), QString());
    // An unknown field name throws a Failure numbered 3265 instead of returning an empty value.
    try {
        rs.value(QStringLiteral("NoSuchField"));
        QFAIL("unknown field read");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 3265);
    }
    rs.moveNext();
    QVERIFY(rs.eof());
    // Once eof is reached, another moveNext throws a Failure numbered 3021, so callers must test
    // eof first.
    try {
        rs.moveNext();
        QFAIL("read past the end");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 3021);
    }
    rs.close();

    // SetDBType picks the dialect from the open connection: PG_SQL on PostgreSQL, and SQL_DB on
    // the other kinds this test runs, SQLite included.
    const Dialect dialect = SetDBType(db.chain());
    QCOMPARE(dialect.gsDBType, db.postgres() ? QStringLiteral("PG_SQL") : QStringLiteral("SQL_DB"));
    // A run without errors or retries leaves the run log empty.
    QCOMPARE(readText(install.config.gsLogFile), QString());
}

void TestDbConnect::failingStatement()
{
    QFETCH(QString, kind);
    TestInstall install;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    try {
        db.chain().execute(QStringLiteral("SELECT * FROM NoSuchTable"));
        QFAIL("statement ran");
    } catch (const Failure &f) {
        // The check ignores case because each database writes the table name in its own case in
        // the message, and only the name is required.
        QVERIFY2(f.description().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive),
                 qPrintable(f.description()));
    }
    // The connection stays usable.
    RecordSet rs = db.chain().execute(QStringLiteral("SELECT 1 AS One"));
    QCOMPARE(rs.text(QStringLiteral("one")), QStringLiteral("1"));

    // A default-constructed DbConnection was never opened, and executing on it throws Failure 3704
    // rather than opening it.
    DbConnection closed;
    try {
        closed.execute(QStringLiteral("SELECT 1"));
        QFAIL("ran on a closed connection");
    } catch (const Failure &f) {
        QCOMPARE(f.number(), 3704);
    }
}

void TestDbConnect::statementTrace()
{
    QFETCH(QString, kind);
    TestInstall install;
    ScratchDatabase db(kind);
    QVERIFY(db.connect());
    const QString trace = install.root() + QStringLiteral("/trace.txt");
    // The variable is set only after connect, so the statements run while connecting are not
    // traced; it names the file the traced statements are written to, one per line.
    qputenv("HOF_SQL_TRACE", QFile::encodeName(trace));
    // Mixes a CRLF and a lone LF break and uses Left, which SQLite runs only after the
    // connection's rewrite, to show that the trace keeps the text from before any rewriting.
    const QString sql = QStringLiteral("SELECT Left('abc', 2) AS A,\r\n '#x' AS B\nFROM (SELECT 1 AS z) t");
    RecordSet rs = db.chain().execute(sql);
    QCOMPARE(rs.text(QStringLiteral("a")), QStringLiteral("ab"));
    rs.close();
    try {
        db.chain().execute(QStringLiteral("SELECT * FROM NoSuchTable"));
    } catch (const Failure &) {
    }
    // Unsetting the variable stops tracing at once, so the SELECT 2 below is not in the file and
    // exactly two lines are.
    qunsetenv("HOF_SQL_TRACE");
    db.chain().execute(QStringLiteral("SELECT 2"));

    const QStringList lines = readText(trace).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // As the program built it: not rewritten for SQLite, line breaks as blanks.
    const QString first = lines[0].section(QLatin1Char('\t'), 0, 0);
    // Each line break, a CRLF counted as one, becomes a single blank: ",\r\n '#x'" turns into ",
    // '#x'" together with the blank that followed it, and "B\nFROM" turns into "B FROM".
    QCOMPARE(first, QStringLiteral("SELECT Left('abc', 2) AS A,  '#x' AS B FROM (SELECT 1 AS z) t"));
    bool ok = false;
    // Everything after the first tab must parse as a whole number; only that it parses is checked.
    lines[0].section(QLatin1Char('\t'), 1).toInt(&ok);
    QVERIFY(ok);
    // A statement that fails is traced as well, with the same tab-separated form.
    QVERIFY(lines[1].startsWith(QStringLiteral("SELECT * FROM NoSuchTable\t")));
}

void TestDbConnect::timeLimitEndsStatement()
{
    // A statement that would run for a minute is ended at a 1.5 s limit;
    // after it nothing more runs on the watched connection, while another
    // connection to the same database is not held to the limit.
    QFETCH(QString, kind);
    TestInstall install;
    ScratchDatabase db(kind);
    DbConnection other;
    // The second connection opens first and is never passed to watch, so the limit does not reach
    // it.
    QVERIFY(db.connect(other));
    QVERIFY(db.connect());
    // Either form would run far past the limit: SQLite counts up to two billion in a recursive
    // query, and PostgreSQL sleeps 60 seconds.
    const QString longStatement =
        kind == QLatin1String("sqlite")
            ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 2000000000) SELECT max(x) FROM c")
            : QStringLiteral("SELECT pg_sleep(60)");

    const auto limit = StatementCanceller::Clock::now() + std::chrono::milliseconds(1500);
    // The watch names the connection by its name and sets the absolute moment after which its
    // statements end.
    StatementCanceller::watch(db.chain().name(), limit);
    // The guard clears the watch on every way out, including a failed QVERIFY that returns early,
    // so later tests do not find a passed limit.
    auto forget = qScopeGuard([] { StatementCanceller::forget(); });
    // What the batch run's deadline does at the limit.
    std::thread canceller([limit] {
        std::this_thread::sleep_until(limit);
        StatementCanceller::cancel();
    });
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    try {
        db.chain().execute(longStatement);
    } catch (const Failure &) {
        ended = true;
    }
    const qint64 ms = timer.elapsed();
    // The join comes before any check, because a failed QVERIFY returns from the test, and
    // destroying a std::thread that can still be joined ends the program.
    canceller.join();
    QVERIFY2(ended, "the statement ran to its end");
    // ODBC: the query time-out is the time left in whole seconds, rounded up.
    QVERIFY2(ms >= 1300 && ms < 3500, qPrintable(QString::number(ms)));

    try {
        db.chain().execute(QStringLiteral("SELECT 1"));
        QFAIL("a statement started after the limit");
    } catch (const Failure &f) {
        // After the limit, a new statement on the watched connection is refused at once with this
        // Failure number instead of running.
        QCOMPARE(f.number(), -2147217871);
    }
    QVERIFY(StatementCanceller::limitPassed());
    // Nor is the connection opened again, and no attempt is retried.
    DbConnection reopened(db.chain().name());
    QVERIFY(!db.connect(reopened));
    HOF_VERIFY_LACKS(readText(install.config.gsLogFile), QLatin1String("Retry count"));

    // The unwatched connection still runs statements after the limit.
    RecordSet rs = other.execute(QStringLiteral("SELECT 1 AS One"));
    QCOMPARE(rs.text(QStringLiteral("one")), QStringLiteral("1"));
    rs.close();
    other.close();
}

void TestDbConnect::sqliteLeftFunction()
{
    TestInstall install;
    ScratchDatabase db(QStringLiteral("sqlite"));
    QVERIFY(db.connect());
    // Each column tests one edge of Left on SQLite: it counts characters, not bytes (the first two
    // of a five-character CJK text); NULL in either argument gives NULL; a count past the end
    // gives the whole text; 0 or a negative count gives an empty text; and a number is cut as its
    // text, so 12345 gives "123".
    RecordSet rs = db.chain().execute(
        QStringLiteral("SELECT Left('台北市中山區', 2) AS a, left(NULL, 2) AS b, LEFT('abc', NULL) AS c, "
                       "Left('ab', 5) AS d, Left('abc', 0) AS e, Left(12345, 3) AS f, Left('abc', -1) AS g"));
    QCOMPARE(rs.text(QStringLiteral("a")), QStringLiteral("台北"));
    QVERIFY(rs.isNull(QStringLiteral("b")));
    QVERIFY(rs.isNull(QStringLiteral("c")));
    QCOMPARE(rs.text(QStringLiteral("d")), QStringLiteral("ab"));
    QCOMPARE(rs.text(QStringLiteral("e")), QString());
    QCOMPARE(rs.text(QStringLiteral("f")), QStringLiteral("123"));
    QCOMPARE(rs.text(QStringLiteral("g")), QString());
    rs.close();

    // LEFT JOIN still reads as a join next to the function.
    db.chain().execute(QStringLiteral("CREATE TABLE A (k TEXT)"));
    db.chain().execute(QStringLiteral("CREATE TABLE B (k TEXT, v TEXT)"));
    db.chain().execute(QStringLiteral("INSERT INTO A VALUES ('x1'), ('y2')"));
    db.chain().execute(QStringLiteral("INSERT INTO B VALUES ('x', 'found')"));
    // The first character of x1 matches B's key x and y2's matches nothing, so in A.k order the
    // first row reads "found" and the second a NULL from the outer join.
    RecordSet j = db.chain().execute(
        QStringLiteral("SELECT A.k, B.v FROM A LEFT JOIN B ON Left(A.k, 1) = B.k ORDER BY A.k"));
    QCOMPARE(j.text(QStringLiteral("v")), QStringLiteral("found"));
    j.moveNext();
    QVERIFY(j.isNull(QStringLiteral("v")));
}

void TestDbConnect::sqliteMissingFileIsNotCreated()
{
    TestInstall install;
    const QString file = install.root() + QStringLiteral("/missing.db");
    DbConnection conn;
    // ConnectADO returns false for a path that does not exist rather than creating an empty
    // database there, and the string still stays on the closed connection.
    QVERIFY(!ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + file, conn));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!conn.isOpen());
    QCOMPARE(conn.connectionString(), QStringLiteral("Provider=SQLite;Data Source=") + file);

    QFile garbage(install.root() + QStringLiteral("/garbage.db"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 2048 bytes of 'x' make a file that exists but is not a database, so the failure comes while
    // opening it and goes into the error file.
    garbage.write(QByteArray(2048, 'x'));
    garbage.close();
    QVERIFY(!ConnectADO(QStringLiteral("Provider=SQLite;Data Source=") + garbage.fileName(), conn));
    HOF_VERIFY_CONTAINS(readText(install.config.gsErrFile), QLatin1String("not a database"));
}

void TestDbConnect::jetProviderOnSqliteFile()
{
    // A Jet connection string naming an SQLite file: Access dialect, so dates
    // are written #...#, and the rewriting makes them texts SQLite compares.
    TestInstall install;
    ScratchDatabase db(QStringLiteral("sqlite"));
    {
        // The table is made on a separate SQLite connection, closed in its own scope before the
        // Jet-style string opens the same file.
        DbConnection setup;
        QVERIFY(db.connect(setup));
        setup.execute(QStringLiteral("CREATE TABLE PRODRPT (RptDate DATE, Qty INTEGER)"));
        // The dates are stored as texts in the slash format; the Access dialect's literals have to
        // come out comparable with them.
        setup.execute(QStringLiteral("INSERT INTO PRODRPT VALUES ('2000/01/30 00:00:00', 1), "
                                     "('2000/01/31 00:00:00', 2), ('2000/02/01 00:00:00', 4)"));
        setup.close();
    }
    // The Jet provider with an empty database password still opens the SQLite file, and the
    // provider and data source are parsed out of the string.
    QVERIFY(ConnectADO(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db.file() +
                           QStringLiteral(";Jet OLEDB:Database Password=;"),
                       db.chain()));
    QCOMPARE(db.chain().provider(), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    QCOMPARE(db.chain().dataSource(), db.file());
    // SetDBType goes by the provider in the string, not by the engine behind it, so this SQLite
    // file gets the ACCESS dialect.
    const Dialect dialect = SetDBType(db.chain());
    QCOMPARE(dialect.gsDBType, QStringLiteral("ACCESS"));
    // QuotDate takes either a QDate or a slash text and writes the dialect's literal; of the rows
    // with Qty 1, 2 and 4, only the middle day lies in the half-open range, so the sum is 2.
    RecordSet rs =
        db.chain().execute(QStringLiteral("SELECT Sum(Qty) AS Total FROM PRODRPT WHERE RptDate >= ") +
                           QuotDate(QDate(2000, 1, 31), dialect) + QStringLiteral(" AND RptDate < ") +
                           QuotDate(QStringLiteral("2000/02/01"), dialect));
    QCOMPARE(rs.text(QStringLiteral("Total")), QStringLiteral("2"));
}

void TestDbConnect::retriesUntilServerAnswers()
{
    // The database appears after the second failed attempt: the third one
    // opens. SQLite: its folder and file appear. PostgreSQL: the database is
    // created on the running server.
    QFETCH(QString, kind);
    TestInstall install;
    setConnectRetryPauseForTesting(-1); // the real pause: the helper acts during it
    QString cnstr;
    std::function<void()> appear;
    std::function<void()> tidy;
    // The folder in the string does not exist yet, so every attempt fails until appear makes the
    // folder and an empty file in it.
    if (kind == QLatin1String("sqlite")) {
        const QString folder = install.root() + QStringLiteral("/later");
        cnstr =
            QStringLiteral("Provider=SQLite;Data Source=") + folder + QStringLiteral("/chain.db;Password=pw");
        appear = [folder] {
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/chain.db"));
            f.open(QIODevice::WriteOnly);
        };
    } else {
        // The process id in the name keeps runs that overlap apart, and the database is dropped
        // first so that a leftover cannot let the first attempt succeed.
        const QString name = QStringLiteral("late%1").arg(QCoreApplication::applicationPid());
        // ODBC goes through a named data source; the native kind uses the test server's string
        // with the password appended.
        cnstr = kind == QLatin1String("odbc")
                    ? QStringLiteral("Provider=MSDASQL.1;Data Source=hofpg;Database=") + name +
                          QStringLiteral(";User ID=postgres;Password=pw")
                    : pgConnectionString(name) + QStringLiteral("Password=pw;");
        DbConnection admin;
        QVERIFY(ConnectADO(pgConnectionString(), admin));
        // Lowers the message level so the notice from DROP IF EXISTS on a missing database is not
        // printed.
        admin.execute(QStringLiteral("SET client_min_messages TO WARNING"));
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        admin.close();
        appear = [name] {
            // Its own connection: Qt connections belong to their thread.
            DbConnection helper;
            helper.setConnectionString(pgConnectionString());
            helper.open();
            helper.execute(QStringLiteral("CREATE DATABASE ") + name);
            helper.close();
        };
        // Drops the database after the test; WITH (FORCE) ends any sessions still on it first.
        // tidy stays empty for SQLite.
        tidy = [name] {
            DbConnection admin;
            if (ConnectADO(pgConnectionString(), admin))
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name +
                              QStringLiteral(" WITH (FORCE)"));
        };
    }

    DbConnection conn;
    bool opened = false;
    {
        // The helper waits until the second retry is logged, so the database appears during the
        // pause before the third attempt; this only works with the real pause set above.
        WhenLogged helper(QStringLiteral("Retry count = 2"), appear);
        opened = ConnectADO(cnstr, conn);
        // Checked before the helper's scope ends: ConnectADO returned only after the third
        // attempt, and the action had run by then.
        QVERIFY(helper.done());
    }
    QVERIFY(opened);
    QVERIFY(conn.isOpen());
    // Two logged retries and an empty error file: a connect that succeeds on a later attempt is
    // not reported as a failure.
    QCOMPARE(retryLines(readText(install.config.gsLogFile)),
             (QStringList{QStringLiteral("Retry count = 1"), QStringLiteral("Retry count = 2")}));
    QCOMPARE(readText(install.config.gsErrFile), QString());
    conn.close();
    // tidy is set only on PostgreSQL.
    if (tidy)
        tidy();
}

void TestDbConnect::serverNeverAnswers()
{
    // Nothing listens on port 1: every attempt is refused at once, so the
    // time spent is the three real one-second pauses.
    if (!pgInfo().valid())
        QSKIP("no PostgreSQL test server");
    TestInstall install;
    setConnectRetryPauseForTesting(-1);
    // Port 1 together with a password that is easy to spot lets the checks below show that it is
    // masked throughout the error report.
    const QString cnstr = pgConnectionString(QString(), 1) + QStringLiteral("Password=topsecret;");
    DbConnection conn;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!ConnectADO(cnstr, conn));
    const qint64 ms = timer.elapsed();
    // Three one-second pauses give the 3000 ms lower bound; the upper bound leaves room for slow
    // refusals.
    QVERIFY2(ms >= 3000 && ms < 8000, qPrintable(QString::number(ms)));
    QVERIFY(!conn.isOpen());
    QCOMPARE(retryLines(readText(install.config.gsLogFile)),
             (QStringList{QStringLiteral("Retry count = 1"), QStringLiteral("Retry count = 2"),
                          QStringLiteral("Retry count = 3")}));
    const QString err = readText(install.config.gsErrFile);
    // One error report for the whole call, not one for each attempt.
    QCOMPARE(err.count(QStringLiteral("**記錄時間 - ")), 1);
    // The report names ConnectADO with the connection string in the same masked form that
    // ConnectionString::masked gives.
    QVERIFY2(err.contains(QStringLiteral("處理程序: (ConnectADO:") + ConnectionString::masked(cnstr) +
                          QStringLiteral(")\r\n")),
             qPrintable(err));
    HOF_VERIFY_CONTAINS(err, QLatin1String("Pwd=***;"));
    HOF_VERIFY_CONTAINS(err, QLatin1String("Password=***;"));
    // Both password keys are masked, and the password text appears nowhere in the file.
    HOF_VERIFY_LACKS(err, QLatin1String("topsecret"));
}

void TestDbConnect::initGcnt()
{
    QFETCH(QString, kind);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(kind);
    QString stored = db.connectionString();
    // Empty password parts are removed from the stored string, so what gets checked is the
    // password part InitGCNT inserts itself.
    stored.remove(QStringLiteral("Pwd=;")).remove(QStringLiteral("Password=;"));
    storeHandOver(QStringLiteral("HQ"), stored, QStringLiteral("s3cret"));

    Session session;
    Dialect dialect;
    QVERIFY(InitGCNT(install.config, session, db.chain(), dialect));
    QCOMPARE(session.gsAPID, QStringLiteral("HQ"));
    QCOMPARE(session.gsDBPwd, QStringLiteral("s3cret"));
    // InitGCNT appends ";Password=", the decrypted password and a semicolon to the stored string:
    // "S" becomes "S;Password=s3cret;", and the chain connection opens with that exact string.
    QCOMPARE(session.gsGCNT, stored + QStringLiteral(";Password=s3cret;"));
    QVERIFY(db.chain().isOpen());
    QCOMPARE(db.chain().connectionString(), session.gsGCNT);
    QCOMPARE(dialect.gsDBType, db.postgres() ? QStringLiteral("PG_SQL") : QStringLiteral("SQL_DB"));
    // A successful start shows nothing, requests no exit and logs nothing.
    QCOMPARE(ui.shown.size(), 0);
    QCOMPARE(ui.exitRequests, 0);
    QCOMPARE(readText(install.config.gsLogFile), QString());
}

void TestDbConnect::initGcntPasswordInsertion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");

    // A Password key in any case counts as present, so the string is used unchanged.
    QTest::newRow("password already there, any case")
        << QStringLiteral("Provider=SQLite;Data Source=%1;PASSWORD=own")
        << QStringLiteral("Provider=SQLite;Data Source=%1;PASSWORD=own");
    // For the Jet provider the inserted key is "Jet OLEDB:Database Password" instead of Password.
    QTest::newRow("jet") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
                         << QStringLiteral(
                                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database "
                                "Password=pw;");
    // The stored trailing semicolon is kept, so the result has ";;" before the inserted part.
    QTest::newRow("ends in semicolon") << QStringLiteral("Provider=SQLite;Data Source=%1;")
                                       << QStringLiteral("Provider=SQLite;Data Source=%1;;Password=pw;");
}

void TestDbConnect::initGcntPasswordInsertion()
{
    QFETCH(QString, stored);
    QFETCH(QString, used);
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(QStringLiteral("sqlite"));
    // %1 in both columns is filled with the scratch database file.
    storeHandOver(QStringLiteral("HQ"), stored.arg(db.file()), QStringLiteral("pw"));
    Session session;
    Dialect dialect;
    QVERIFY(InitGCNT(install.config, session, db.chain(), dialect));
    QCOMPARE(session.gsGCNT, used.arg(db.file()));

    // An empty stored password still adds the password part.
    SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("DBPWD"), QStringLiteral("HQ"),
                               QString());
    SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("HQ"),
                               db.connectionString());
    QVERIFY(InitGCNT(install.config, session, db.chain(), dialect));
    QCOMPARE(session.gsGCNT, db.connectionString() + QStringLiteral(";Password=;"));
}

void TestDbConnect::initGcntAppIdArgument()
{
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(QStringLiteral("sqlite"));
    // HQ's string points nowhere, so success can only come from the BR entry.
    storeHandOver(QStringLiteral("HQ"), QStringLiteral("Provider=SQLite;Data Source=/nowhere/x.db"),
                  QStringLiteral("a"));
    SettingsStore::SaveSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("BR"),
                               db.connectionString());
    Session session;
    Dialect dialect;
    // The app id argument overrides the stored one for this call: BR's string is used, the session
    // reports BR, and the stored APID setting stays HQ.
    QVERIFY(InitGCNT(install.config, session, db.chain(), dialect, QStringLiteral("BR")));
    QCOMPARE(session.gsAPID, QStringLiteral("BR"));
    QCOMPARE(session.gsGCNT, db.connectionString() + QStringLiteral(";Password=;"));
    QCOMPARE(SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID")),
             QStringLiteral("HQ"));
}

void TestDbConnect::initGcntCommandTimeout()
{
    ChainConnection chain;
    if (!pgInfo().valid())
        QSKIP("no PostgreSQL test server");
    TestInstall install;
    RecordingUi ui;
    storeHandOver(QStringLiteral("HQ"), pgConnectionString(), QString());
    Session session;
    Dialect dialect;
    // The last argument "5" is a command time-out in seconds; on PostgreSQL it becomes a
    // statement_timeout of 5s.
    QVERIFY(InitGCNT(install.config, session, chain, dialect, QString(), QStringLiteral("5")));
    QCOMPARE(session.gsGCNT, pgConnectionString() + QStringLiteral(";Password=;"));
    QCOMPARE(
        chain.execute(QStringLiteral("SHOW statement_timeout")).text(QStringLiteral("statement_timeout")),
        QStringLiteral("5s"));
    // A call without it sets statement_timeout back to 0, PostgreSQL's value for no limit, so a
    // time-out does not outlast the call that set it.
    QVERIFY(InitGCNT(install.config, session, chain, dialect));
    QCOMPARE(
        chain.execute(QStringLiteral("SHOW statement_timeout")).text(QStringLiteral("statement_timeout")),
        QStringLiteral("0"));
}

void TestDbConnect::initGcntNoConnectionString()
{
    ChainConnection chain;
    TestInstall install;
    RecordingUi ui;
    // Only the APID is stored, with no connection string under it.
    SettingsStore::SaveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"),
                               QStringLiteral("HQ"));
    Session session;
    Dialect dialect;
    // Without a connection string InitGCNT fails before any attempt: one critical box titled
    // HOF0318, one exit request and an empty run log.
    QVERIFY(!InitGCNT(install.config, session, chain, dialect));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Box);
    QCOMPARE(ui.shown[0].text, QStringLiteral("未設定連線字串!\r\n請系統管理人員檢查主選單系統設定"));
    QCOMPARE(ui.shown[0].icon, MsgIcon::Critical);
    QCOMPARE(ui.shown[0].title, QStringLiteral("HOF0318"));
    QCOMPARE(ui.exitRequests, 1);
    QCOMPARE(readText(install.config.gsLogFile), QString());
}

void TestDbConnect::initGcntFailsWithNetwork()
{
    ChainConnection chain;
    TestInstall install;
    RecordingUi ui;
    // The probe reports the network as up, so the failure is shown as a failed connection along
    // with the masked string.
    setNetworkProbeForTesting([] { return true; });
    const QString stored =
        QStringLiteral("Provider=SQLite;Data Source=") + install.root() + QStringLiteral("/no/x.db");
    storeHandOver(QStringLiteral("HQ"), stored, QStringLiteral("hidden"));
    Session session;
    Dialect dialect;
    QVERIFY(!InitGCNT(install.config, session, chain, dialect));
    // The session keeps the full string with the real password even though the connect failed;
    // only what is shown or written is masked.
    QCOMPARE(session.gsGCNT, stored + QStringLiteral(";Password=hidden;"));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Box);
    QCOMPARE(ui.shown[0].text,
             QStringLiteral("連線失敗!\r\n") + stored + QStringLiteral(";Password=***;\r\n"));
    QCOMPARE(ui.shown[0].icon, MsgIcon::Critical);
    QCOMPARE(ui.exitRequests, 1);
    // Three retries are logged before InitGCNT gives up.
    QCOMPARE(retryLines(readText(install.config.gsLogFile)).size(), 3);
    const QString err = readText(install.config.gsErrFile);
    HOF_VERIFY_CONTAINS(err, QStringLiteral("處理程序: (ConnectADO:") + stored +
                                 QStringLiteral(";Password=***;)"));
    HOF_VERIFY_LACKS(err, QLatin1String("hidden"));
}

void TestDbConnect::initGcntFailsWithoutNetwork()
{
    ChainConnection chain;
    TestInstall install;
    RecordingUi ui;
    // With the probe reporting no network, the failure is shown in a dialog instead of a box, and
    // the exit request still follows.
    setNetworkProbeForTesting([] { return false; });
    storeHandOver(QStringLiteral("HQ"),
                  QStringLiteral("Provider=SQLOLEDB.1;Data Source=nowhere;Initial Catalog=x"),
                  QStringLiteral("pw"));
    Session session;
    Dialect dialect;
    QVERIFY(!InitGCNT(install.config, session, chain, dialect));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].kind, RecordingUi::Shown::Dialog);
    const DialogMessage &d = ui.shown[0].dialog;
    QCOMPARE(d.message, QStringLiteral("連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
    QCOMPARE(d.title, QString());
    QCOMPARE(d.okCaption, QStringLiteral("確定"));
    QCOMPARE(d.cancelCaption, QStringLiteral("取消"));
    QCOMPARE(d.answerKind, QStringLiteral("N"));
    QVERIFY(!d.shortSize);
    QCOMPARE(ui.exitRequests, 1);
}

void TestDbConnect::initGcntDevelopmentEnvironment()
{
    TestInstall install;
    RecordingUi ui;
    ScratchDatabase db(QStringLiteral("sqlite"));
    storeHandOver(QStringLiteral("HQ"), QStringLiteral("Provider=SQLite;Data Source=/nowhere/x.db"),
                  QStringLiteral("a"));
    // The ini's PARAM section holds the GCNT that the development environment uses instead of the
    // stored settings.
    install.writeIni(QStringLiteral("[PARAM]\nGCNT=") + db.connectionString() + QStringLiteral("\n"));
    // ChkDevEnv follows HOF_DEVENV: true while it is 1, false once it is unset.
    qputenv("HOF_DEVENV", "1");
    QVERIFY(ChkDevEnv());
    Session session;
    Dialect dialect;
    QVERIFY(InitGCNT(install.config, session, db.chain(), dialect));
    QCOMPARE(session.gsGCNT, db.connectionString()); // unchanged: no password added
    // In the development environment the session's APID is ZM and the dialect SQL_DB, whatever is
    // stored.
    QCOMPARE(session.gsAPID, QStringLiteral("ZM"));
    QCOMPARE(dialect.gsDBType, QStringLiteral("SQL_DB"));

    // A GCNT that cannot open fails with its Pwd masked and no icon, unlike the critical box used
    // outside the development environment.
    install.writeIni(QStringLiteral("[PARAM]\nGCNT=Provider=SQLite;Data Source=/nowhere/x.db;Pwd=dev\n"));
    QVERIFY(!InitGCNT(install.config, session, db.chain(), dialect));
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].text,
             QStringLiteral("連線失敗!\r\nProvider=SQLite;Data Source=/nowhere/x.db;Pwd=***"));
    QCOMPARE(ui.shown[0].icon, MsgIcon::None);
    QCOMPARE(ui.exitRequests, 1);
    qunsetenv("HOF_DEVENV");
    QVERIFY(!ChkDevEnv());
}

QTEST_GUILESS_MAIN(TestDbConnect)
#include "tst_dbconnect.moc"
