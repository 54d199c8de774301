#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace hof::test {

// What a run of the program showed.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program as a user or a scheduler starts it: the real executable copied
// into a BIN/DAT/LOG installation of its own, with a demo chain on SQLite
// (and on the PostgreSQL test server, when there is one), the message
// catalogue, a menu database and the settings store. User T01 in group G1
// may run and print; group GN may not run, group GP may run but not print.
// A batch test program derives from it and calls setUp() from initTestCase.
class BatchInstallation
{
public:
    using Run = ProgramRun;

    BatchInstallation() = default;
    BatchInstallation(const BatchInstallation &) = delete;
    BatchInstallation &operator=(const BatchInstallation &) = delete;

    // Lays the installation out (checks fail the calling test).
    void setUp();

    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/BIN/HOF0318"); }

    QString readSetting(const QString &key) const;

    // The menu program's hand-over values; the program clears them after
    // reading, so every start needs them again.
    void handOver(const QString &group = QStringLiteral("G1"),
                  const QString &user = QStringLiteral("T01")) const;
    void addRight(const QString &group, const QString &prog, const QString &rFlag,
                  const QString &pFlag) const;

    Run run(const QStringList &args, const QString &trace = QString(), const QString &exe = QString(),
            const QString &group = QStringLiteral("G1"), const QString &user = QStringLiteral("T01")) const;
    // The environment a run starts with, as the tests' defaults set it.
    QProcessEnvironment runEnvironment() const;
    // A run without a fresh hand-over; a run still going after waitMs is
    // killed and gives exit code -1.
    Run runAs(const QStringList &args, const std::function<void(QProcessEnvironment &)> &tweak, int waitMs,
              const QString &exe = QString()) const;

    void setting(const QString &app, const QString &section, const QString &key, const QString &value) const;
    void writeIni(const QString &extra = QString()) const;
    static QString readText(const QString &path);

    // The single-day report of the fixture with the given output options.
    QStringList reportArgs(const QStringList &outputs) const;
    // A report of the fixture's last three days into csv, every store,
    // category and material.
    static QStringList reportArgs(const QString &report, const QString &csv);
    // A copy of the SQLite chain with one change; the run is pointed at it.
    QString damagedChain(const QString &name, const QString &sql) const;

protected:
    QTemporaryDir m_dir;
    QString m_sqliteFile;
    QString m_workDir; // where runs start; empty: the test's own folder
    QString m_pgConnect;
};

} // namespace hof::test
