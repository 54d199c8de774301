#pragma once

#include <QDate>
#include <QFileDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hof::test {

// The real program as an office installs it, in a temporary folder: BIN
// with a copy of this build's HOF0318 and the message catalogue, DAT with
// IDPARAM.INI, an SQLite chain (chain.db) and a menu database (menu.db:
// user T01 of group G1, which may run and print under application id ZM),
// LOG, and a home folder whose ~/.config/hof-suite is the user's settings
// store. Runs the program there with an environment as bare as cron's.
class ProgramCopy
{
public:
    struct Run
    {
        int exitCode = -1; // -1: still running when given up, killed
        QString out;
        QString err;
    };

    // A chain of a few stores whose last day is lastDay.
    explicit ProgramCopy(const QDate &lastDay = QDate::currentDate().addDays(-1));

    bool valid() const { return m_valid; }
    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/BIN/HOF0318"); }
    QString home() const { return root() + QStringLiteral("/home"); }
    QString configDir() const { return home() + QStringLiteral("/.config/hof-suite"); }
    QString identityFile() const { return configDir() + QStringLiteral("/identity.ini"); }
    QString menuConnection() const;
    QString chainConnection() const;

    // One value of the settings store, as the menu program writes it.
    void setSetting(const QString &app, const QString &section, const QString &key,
                    const QString &value) const;
    QString setting(const QString &app, const QString &section, const QString &key) const;
    // The menu program's hand-over for user T01 of the group.
    void handOver(const QString &group = QStringLiteral("G1")) const;
    // identity.ini with these lines under [identity], owner-only unless told.
    void writeIdentity(const QString &lines,
                       QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner) const;
    // A file under root() holding text, readable by its owner only unless
    // told otherwise.
    QString writeFile(const QString &name, const QString &text,
                      QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner) const;

    // HOME, LOGNAME, PATH and SHELL, as cron gives, and LC_ALL=C.UTF-8 so
    // that messages can be read; no display, no XDG_RUNTIME_DIR.
    QProcessEnvironment environment() const;
    Run run(const QStringList &args, const QProcessEnvironment &env) const;
    Run run(const QStringList &args) const { return run(args, environment()); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace hof::test
