// Files someone else put in the program's way: a FIFO, a device or a folder
// where a log or the statement trace goes, a message catalogue whose Msg
// never ends. A batch run loses the line or the text and ends; it never
// waits for ever.
#include "BatchInstall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace hof;
using namespace hof::test;

namespace {

// A run that fails to connect writes retries to the run log and a record
// to the error log.
const QString kNoServer = QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u");

// Puts the kind of thing asked for under the name; empty, or why not.
QString makeInTheWay(const QString &path, const QString &kind)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0644) == 0 ? QString() : QStringLiteral("mkfifo failed");
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path) ? QString() : QStringLiteral("mkdir failed");
    if (kind == QLatin1String("device")) {
        if (::geteuid() != 0)
            return QStringLiteral("making a device node needs root");
        // A node of the null device, made in the test's own folder.
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? QString()
                                                                             : QStringLiteral("mknod failed");
    }
    return QStringLiteral("unknown kind");
}

} // namespace

class tst_BatchNoHang : public QObject
{
    Q_OBJECT

    std::unique_ptr<BatchInstall> m_install;

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<BatchInstall>();
        QVERIFY2(m_install->error().isEmpty(), qPrintable(m_install->error()));
    }

    void logInTheWayIsALostLine_data()
    {
        QTest::addColumn<QString>("log"); // ERR or LOG
        QTest::addColumn<QString>("kind");
        for (const char *log : {"ERR", "LOG"}) {
            for (const char *kind : {"fifo", "device", "folder"})
                QTest::addRow("%s is a %s", log, kind)
                    << QString::fromLatin1(log) << QString::fromLatin1(kind);
        }
    }
    void logInTheWayIsALostLine()
    {
        QFETCH(QString, log);
        QFETCH(QString, kind);
        const QString path = m_install->logDir() + QStringLiteral("/HOF0318.") + log;
        QFile::remove(m_install->errorLog());
        QFile::remove(m_install->runLog());
        const QString why = makeInTheWay(path, kind);
        if (why == QLatin1String("making a device node needs root"))
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        auto cleanUp = qScopeGuard([&] {
            QFile::remove(path);
            QDir(path).removeRecursively();
        });

        QElapsedTimer timer;
        timer.start();
        const BatchInstall::Run r = m_install->run(
            m_install->reportArgs({QStringLiteral("--connect"), kNoServer}), m_install->environment(), 30000);
        QVERIFY2(r.finished, "the run ended within 30 s");
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(QStringLiteral("連線失敗!")), qPrintable(r.err));
        QVERIFY2(r.err.count(QStringLiteral("記錄檔無法寫入")) == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("LOG/HOF0318.") + log), qPrintable(r.err));
        // The other log is written as usual.
        const QString other = log == QLatin1String("ERR") ? m_install->runLog() : m_install->errorLog();
        QVERIFY2(QFileInfo(other).size() > 0, qPrintable(other));
        // Whatever stood in the way is still what it was.
        const QFileInfo after(path);
        QVERIFY2(after.exists() && !after.isFile(), qPrintable(path));
    }

    void traceInTheWayIsLost_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void traceInTheWayIsLost()
    {
        QFETCH(QString, kind);
        const QString trace = m_install->root() + QStringLiteral("/trace");
        const QString why = makeInTheWay(trace, kind);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        auto cleanUp = qScopeGuard([&] {
            QFile::remove(trace);
            QDir(trace).removeRecursively();
        });
        const QString csv = m_install->root() + QStringLiteral("/traced.csv");
        QProcessEnvironment env = m_install->environment();
        env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
        const BatchInstall::Run r =
            m_install->run(m_install->reportArgs({QStringLiteral("--csv"), csv}), env, 30000);
        QVERIFY2(r.finished, "the run ended within 30 s");
        QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(QFileInfo(csv).size() > 0, qPrintable(csv));
    }

    void endlessCatalogueViewIsCutShort_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("view");
        const QString endless = QStringLiteral(
            "create view Msg as with recursive n(i) as (select 1 union all select i + 1 from n) "
            "select 'M' || i as MsgID, 'text' as MsgText from n");
        // The distinct rows it has seen are kept: it grows as it runs.
        const QString growing =
            QStringLiteral("create view Msg as with recursive n(i, t) as (select 1, '' union select i + 1, "
                           "printf('%.200c', 'x') || i from n) select t as MsgID, 'text' as MsgText from n");
        // G1 may print: the report is produced without the catalogue's
        // texts. GX has no rights row: the refusal looks its texts up.
        QTest::newRow("endless view, report produced") << QStringLiteral("G1") << 0 << endless;
        QTest::newRow("endless view, run refused") << QStringLiteral("GX") << 1 << endless;
        QTest::newRow("growing view, run refused") << QStringLiteral("GX") << 1 << growing;
    }
    void endlessCatalogueViewIsCutShort()
    {
        QFETCH(QString, group);
        QFETCH(int, exitCode);
        QFETCH(QString, view);
        const QString saved = m_install->root() + QStringLiteral("/IDMSG.saved");
        QFile::remove(saved);
        QVERIFY(QFile::copy(m_install->catalogue(), saved));
        auto restore = qScopeGuard([&] {
            QFile::remove(m_install->catalogue());
            QFile::rename(saved, m_install->catalogue());
        });
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogue"));
            db.setDatabaseName(m_install->catalogue());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("drop table Msg")), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(view), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("catalogue"));

        QStringList args =
            m_install->reportArgs({QStringLiteral("--csv"), m_install->root() + QStringLiteral("/msg.csv")});
        args[args.indexOf(QStringLiteral("--group")) + 1] = group;
        QElapsedTimer timer;
        timer.start();
        const BatchInstall::Run r = m_install->run(args, m_install->environment(), 40000);
        QVERIFY2(r.finished, "the run ended within 40 s");
        QVERIFY2(r.exitCode == exitCode,
                 qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        // Opening the catalogue met the limit once; the later lookups
        // fail at once on the closed catalogue.
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(r.err.contains(QStringLiteral("InitMsgDB")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("2500 ms")) || r.err.contains(QStringLiteral(" MB")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(tst_BatchNoHang)
#include "tst_batchnohang.moc"
