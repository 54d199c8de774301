/*
 * Lays out a temporary installation of the program and runs it there. The constructor makes the
 * folders, copies the built binary, and writes the message catalogue, IDPARAM.INI and the two
 * SQLite databases. It then points the ZM ADOCntStr setting at the chain. Settings go through the
 * program's settings store with XDG_CONFIG_HOME switched to the copy's home for the call, so the
 * test user's own settings are untouched. run starts the copy with that home as its working folder
 * and an environment built from nothing.
 */
#include "ProgramCopy.h"

#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "foundation/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <functional>

namespace hof::test {

namespace {

// Settings of another home: the store follows XDG_CONFIG_HOME.
class OtherHome
{
public:
    // Keeps the old value, a null array when the variable was unset, so the destructor can tell
    // unset from empty and put back exactly what was there.
    explicit OtherHome(const QString &configHome) : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    }
    ~OtherHome()
    {
        if (m_old.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_old);
    }
    OtherHome(const OtherHome &) = delete;
    OtherHome &operator=(const OtherHome &) = delete;

private:
    QByteArray m_old;
};

// Every database uses one connection name, so calls must not overlap. The result is true when the
// file opened, whatever fill did.
bool makeDatabase(const QString &file, const std::function<void(QSqlDatabase &)> &fill)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programcopy"));
        db.setDatabaseName(file);
        if (db.open()) {
            fill(db);
            ok = true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("programcopy"));
    return ok;
}

} // namespace

ProgramCopy::ProgramCopy(const QDate &lastDay)
{
    // Any failed step returns early, with m_valid still false.
    if (!m_dir.isValid())
        return;
    const QDir d(root());
    for (const char *sub : {"BIN", "DAT", "LOG", "home/.config"})
        d.mkpath(QString::fromLatin1(sub));
    if (!QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program()))
        return;
    MenuDemoData::writeMessageCatalogue(root() + QStringLiteral("/BIN/IDMSG.MDB"),
                                        MenuDemoData::standardMessages());
    QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[PARAM]\r\nCustName=\xe6\xb8\xac\xe8\xa9\xa6\r\n") < 0)
        return;
    ini.close();
    const bool chain = makeDatabase(root() + QStringLiteral("/DAT/chain.db"), [&](QSqlDatabase &db) {
        DemoChainOptions o;
        o.stores = 3;
        o.items = 15;
        o.days = 2;
        o.lastDay = lastDay;
        DemoChain(o).generate(db);
    });
    const bool menu = makeDatabase(root() + QStringLiteral("/DAT/menu.db"), [](QSqlDatabase &db) {
        MenuDemoData::createMenuTables(db);
        MenuDemoData::addUser(db, QStringLiteral("T01"), QString());
        MenuRight r;
        r.grpId = QStringLiteral("G1");
        r.apId = QStringLiteral("ZM");
        r.progId = QStringLiteral("HOF0318");
        MenuDemoData::addRight(db, r);
    });
    // The setting lands under the copy's home, not the test user's, because setSetting switches
    // XDG_CONFIG_HOME.
    setSetting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZM"),
               chainConnection());
    // Only the two databases decide validity; the catalogue and the setting are written without a
    // check.
    m_valid = chain && menu;
}

QString ProgramCopy::menuConnection() const
{
    return QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db");
}

QString ProgramCopy::chainConnection() const
{
    return QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/chain.db");
}

void ProgramCopy::setSetting(const QString &app, const QString &section, const QString &key,
                             const QString &value) const
{
    // The variable is process-wide and is restored when other goes out of scope, right after the
    // call.
    const OtherHome other(home() + QStringLiteral("/.config"));
    SettingsStore::SaveSetting(app, section, key, value);
}

QString ProgramCopy::setting(const QString &app, const QString &section, const QString &key) const
{
    const OtherHome other(home() + QStringLiteral("/.config"));
    return SettingsStore::GetSetting(app, section, key);
}

void ProgramCopy::handOver(const QString &group) const
{
    const QString sys = QStringLiteral("SYS"), id = QStringLiteral("ID");
    setSetting(sys, id, QStringLiteral("IDMENUCNTSTR"), menuConnection());
    setSetting(sys, id, QStringLiteral("GrpID"), group);
    setSetting(sys, id, QStringLiteral("UserID"), QStringLiteral("T01"));
}

void ProgramCopy::writeIdentity(const QString &lines, QFileDevice::Permissions permissions) const
{
    writeFile(QStringLiteral("home/.config/hof-suite/identity.ini"), QStringLiteral("[identity]\n") + lines,
              permissions);
}

QString ProgramCopy::writeFile(const QString &name, const QString &text,
                               QFileDevice::Permissions permissions) const
{
    const QString path = root() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A file that cannot be opened is left unwritten without notice; the permissions are still set
    // and the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
    f.close();
    QFile::setPermissions(path, permissions);
    return path;
}

QProcessEnvironment ProgramCopy::environment() const
{
    // Starts empty, not from the test's environment, so only these five variables reach the
    // program.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("LOGNAME"), QStringLiteral("rpt"));
    env.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

ProgramCopy::Run ProgramCopy::run(const QStringList &args, const QProcessEnvironment &env) const
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home());
    p.start(program(), args);
    Run r;
    // On timeout the process is killed and exitCode keeps -1; a crash gives -2.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    } else {
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace hof::test
