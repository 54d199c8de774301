#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QProcess;

namespace hof::test {

// A PostgreSQL server of the test's own, which the test may stop and start:
// the shared test server must stay up for the other tests.
class OwnServer
{
public:
    OwnServer() = default;
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    // Outside the test's private folder: the server runs as user postgres.
    static QString defaultDir();

    bool start(const QString &dir = defaultDir());
    int port() const { return m_port; }
    QString connect() const;
    // The small demo chain in the server's database, made on first use.
    bool ensureChain();

    // A second connection takes the table and keeps it until unlock() or
    // the server stops.
    bool lock(const QString &table);
    void unlock();
    // True once a statement of another session waits for the lock.
    bool waitForBlockedStatement(const QProcess &run, int ms);

    void stopImmediately();
    bool restart();
    void stop();

private:
    static QString binDir();
    bool pgCtl(QStringList args);
    QSqlDatabase open(const QString &name) const;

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

} // namespace hof::test
