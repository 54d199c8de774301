#pragma once

#include "demo/DemoChain.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hof::test {

// The program as a scheduler starts it, in an installation of its own in a
// temporary folder: BIN (a copy of the executable and the SQLite message
// catalogue), DAT (the configuration, an SQLite demo chain, the menu
// database), LOG, and a settings folder. User T01 of group G1 may run and
// print the program. Runs are unattended (--user, --group, --menu-connect),
// so they need no hand-over, and installations are independent: runs in
// different ones may go on at the same time.
class BatchInstall
{
public:
    explicit BatchInstall(const DemoChainOptions &chain = smallChain());
    BatchInstall(const BatchInstall &) = delete;
    BatchInstall &operator=(const BatchInstall &) = delete;

    // 4 stores, 20 dishes, 5 days up to 2026/12/11.
    static DemoChainOptions smallChain();

    // Empty when the installation was made; otherwise what failed.
    const QString &error() const { return m_error; }

    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/BIN/HOF0318"); }
    QString catalogue() const { return root() + QStringLiteral("/BIN/IDMSG.MDB"); }
    QString logDir() const { return root() + QStringLiteral("/LOG"); }
    QString errorLog() const { return logDir() + QStringLiteral("/HOF0318.ERR"); }
    QString runLog() const { return logDir() + QStringLiteral("/HOF0318.LOG"); }

    // The unattended identity: --user T01 --group G1 --menu-connect ...
    QStringList identity() const;
    // "--batch REPORT" for the chain's last day, all stores and categories,
    // the identity, then the extra arguments.
    QStringList reportArgs(const QStringList &extra,
                           const QString &report = QStringLiteral("single-day")) const;
    // The environment of a run: the installation's settings folder, the
    // offscreen platform, no statement trace, the C.UTF-8 locale.
    QProcessEnvironment environment() const;

    struct Run
    {
        bool finished = false; // false: still running after the wait, killed
        int exitCode = -1;     // the status, or 128 + the signal that ended it
        QString out;
        QString err;
    };
    // Starts the installation's program (or exe, with the arguments as
    // given) and waits up to waitMs.
    Run run(const QStringList &args, const QProcessEnvironment &env, int waitMs = 120000,
            const QString &exe = QString()) const;
    Run run(const QStringList &args) const { return run(args, environment()); }
    // Starts a run and returns at once.
    void start(QProcess &process, const QStringList &args, const QProcessEnvironment &env) const;
    // The result of a started run, waiting up to waitMs.
    static Run finish(QProcess &process, int waitMs);

    // Every file under the installation (and under extra folders), as
    // path -> content; for looking for what a run left behind.
    static QMap<QString, QByteArray> filesUnder(const QStringList &folders);

private:
    void make(const DemoChainOptions &chain);
    void setting(const QString &app, const QString &section, const QString &key, const QString &value);

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace hof::test
