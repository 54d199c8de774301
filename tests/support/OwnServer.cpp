/*
 * Runs a private PostgreSQL server for tests that must stop or block it. start runs the helper
 * script and reads the port, data folder and socket folder that the script writes to
 * connection.txt; pg_ctl calls then stop or restart that same cluster. lock keeps a second
 * connection inside an open transaction that holds a table lock; waitForBlockedStatement polls
 * that lock and unlock rolls it back. stop, also run by the destructor, shuts the server down
 * through the script and deletes its folder.
 */
#include "OwnServer.h"

#include "demo/DemoChain.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <unistd.h>

namespace hof::test {

OwnServer::~OwnServer()
{
    stop();
}

QString OwnServer::defaultDir()
{
    return QDir::tempPath() + QStringLiteral("/hof-pgown-%1").arg(QCoreApplication::applicationPid());
}

bool OwnServer::start(const QString &dir)
{
    // A started server is reused, and a failed start is not tried again for the object's lifetime.
    if (m_started)
        return true;
    if (m_failed)
        return false;
    m_dir = dir;
    m_bin = binDir();
    // The port comes from the process id and lies in 56000 to 56899: pid 12345 gives 12345 % 900 =
    // 645, so port 56645. connection.txt may name another port.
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
    // These are the defaults for when connection.txt leaves data or socket out. A file without a
    // positive port marks the start failed.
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

QString OwnServer::connect() const
{
    return QStringLiteral("Provider=PostgreSQL;Server=127.0.0.1;Port=%1;Database=hoftest;User ID=postgres")
        .arg(m_port);
}

bool OwnServer::ensureChain()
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
    // Runs after the block has destroyed db, so the connection has no live handle when it is
    // removed. A failed open returns false with m_chain unset, so the next call tries again.
    QSqlDatabase::removeDatabase(QStringLiteral("ownmake"));
    m_chain = true;
    return true;
}

bool OwnServer::lock(const QString &table)
{
    m_locker = open(QStringLiteral("ownlock"));
    if (!m_locker.isOpen())
        return false;
    QSqlQuery q(m_locker);
    // The transaction stays open after this returns, so the table stays locked until unlock()
    // rolls it back or the server stops. table is put into the statement as given.
    return q.exec(QStringLiteral("BEGIN")) &&
           q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
}

void OwnServer::unlock()
{
    if (m_locker.isOpen()) {
        QSqlQuery(m_locker).exec(QStringLiteral("ROLLBACK"));
        m_locker.close();
    }
    m_locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("ownlock"));
}

bool OwnServer::waitForBlockedStatement(const QProcess &run, int ms)
{
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms, with qWait processing events, until a lock request is waiting, the time
    // runs out or the run ends. The last two cases return false.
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

void OwnServer::stopImmediately()
{
    pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    unlock();
}

bool OwnServer::restart()
{
    // Starts the same cluster again on the same port and socket folder, logging to server.log
    // there.
    return pgCtl(
        {QStringLiteral("-l"), m_socket + QStringLiteral("/server.log"), QStringLiteral("-o"),
         QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off")
             .arg(m_port)
             .arg(m_socket),
         QStringLiteral("start")});
}

void OwnServer::stop()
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

QString OwnServer::binDir()
{
    QStringList found =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Folders sort by numeric value, not text, and the highest wins: 9, 14, 16 picks 16. No folder
    // gives an empty path, which start treats as failure.
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return found.isEmpty() ? QString()
                           : QStringLiteral("/usr/lib/postgresql/") + found.last() + QStringLiteral("/bin");
}

bool OwnServer::pgCtl(QStringList args)
{
    args = QStringList{m_bin + QStringLiteral("/pg_ctl"),
                       QStringLiteral("-D"),
                       m_data,
                       QStringLiteral("-w"),
                       QStringLiteral("-t"),
                       QStringLiteral("60")} +
           args;
    QProcess p;
    // As root, pg_ctl runs as user postgres through runuser; otherwise the first list entry
    // becomes the program.
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + args);
    else
        p.start(args.takeFirst(), args);
    return p.waitForFinished(90000) && p.exitCode() == 0;
}

QSqlDatabase OwnServer::open(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(m_port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(QStringLiteral("hoftest"));
    db.open();
    return db;
}

} // namespace hof::test
