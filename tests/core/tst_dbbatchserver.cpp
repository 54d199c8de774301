// Test labels: db
// The database server fails or stalls in the middle of a batch run, on a
// PostgreSQL server of the test's own.
#include "BatchInstallation.h"
#include "OwnServer.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace hof;
using namespace hof::test;

// Each data row of the two test functions runs the batch program as a child process against a
// database that another connection holds locked, and checks that it exits with code 1 and leaves
// no CSV file behind.
class tst_DbBatchServer : public QObject, public BatchInstallation
{
    Q_OBJECT

private:
    // One server object for all rows; rows that need it call start each time, and cleanupTestCase
    // stops it at the end.
    OwnServer m_server;

private slots:
    void initTestCase() { setUp(); }
    void cleanupTestCase() { m_server.stop(); }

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
        // A machine that cannot host its own server skips the row instead of failing it.
        if (!m_server.start(OwnServer::defaultDir()))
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
        // The result is kept rather than checked here, so that the server is stopped and restarted
        // even when the run never blocked.
        const bool waiting = m_server.waitForBlockedStatement(p, 30000);
        // Stopping the server while the run waits on the lock is the mid-run failure under test;
        // the run should then see a broken connection, not a finished query.
        m_server.stopImmediately();
        const bool finished = p.waitForFinished(90000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The restart comes before every check, because a failed QVERIFY returns at once and later
        // rows would otherwise find the server down.
        QVERIFY(m_server.restart());
        QVERIFY2(waiting,
                 qPrintable(QStringLiteral("the run did not reach the locked table: ") + err.left(2000)));
        QVERIFY(finished);
        // Exit code 1 with a normal exit means the program reported the failure itself rather than
        // crashing or being killed.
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
        // The guard runs on every way out of the function, including QSKIP and failed QVERIFY, so
        // the lock and the holder connection never carry over to the next row; the connection is
        // closed before its name is removed.
        auto release = qScopeGuard([&] {
            m_server.unlock();
            if (QSqlDatabase::contains(holderName)) {
                QSqlDatabase::database(holderName, false).close();
                QSqlDatabase::removeDatabase(holderName);
            }
        });
        if (kind == QLatin1String("sqlite")) {
            // A copy is locked so that the shared SQLite file stays usable for other tests.
            const QString held = root() + QStringLiteral("/DAT/held.db");
            QFile::remove(held);
            QVERIFY(QFile::copy(m_sqliteFile, held));
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            holder.setDatabaseName(held);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            // An exclusive transaction on the copy makes the run block as soon as it opens the
            // file.
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            connect = QStringLiteral("Provider=SQLite;Data Source=") + held;
        } else {
            if (!m_server.start(OwnServer::defaultDir()))
                QSKIP("no PostgreSQL server of our own can be started here");
            QVERIFY(m_server.ensureChain());
            QVERIFY(m_server.lock(QStringLiteral("PRODRPT")));
            connect = m_server.connect();
            if (kind == QLatin1String("odbc")) {
                odbcFolder = root() + QStringLiteral("/odbc");
                if (!writeOdbcDsn(odbcFolder, QStringLiteral("hofown"), QStringLiteral("127.0.0.1"),
                                  m_server.port(), QStringLiteral("hoftest")))
                    QSKIP("Qt's ODBC driver or psqlODBC is not installed");
                // The data source name must match the one just written into the ODBC folder.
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
                // ODBCSYSINI tells unixODBC to read the DSN from the test's folder; it is set only
                // for the odbc row, the only one with a non-empty folder.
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
};

QTEST_GUILESS_MAIN(tst_DbBatchServer)
#include "tst_dbbatchserver.moc"
