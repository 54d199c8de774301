/*
 * Builds a throwaway installation in a temporary folder and runs the copied program against it in
 * batch mode. make lays out BIN, DAT, LOG and config, copies the program, writes IDPARAM.INI,
 * fills chain.db and menu.db with demo data, writes the message catalogue, then stores two
 * settings through hof-setting. It stops at the first failing step, whose text stays in m_error.
 * reportArgs and identity build command lines that point at those databases, environment() points
 * the configuration at the installation, and start with finish, or run, launch the program with
 * the installation root as working directory and collect its exit code and output.
 */
#include "BatchInstall.h"

#include "demo/MenuDemoData.h"
#include "demo/SqliteFile.h"
#include "foundation/Failure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

namespace hof::test {

namespace {

// Matches smallChain's lastDay, so --end is the demo data's last day; --begin is four days
// earlier, spanning the five generated days.
const QString kLastDay = QStringLiteral("2026/12/11");

} // namespace

DemoChainOptions BatchInstall::smallChain()
{
    DemoChainOptions o;
    o.stores = 4;
    o.items = 20;
    o.days = 5;
    o.lastDay = QDate(2026, 12, 11);
    return o;
}

BatchInstall::BatchInstall(const DemoChainOptions &chain)
{
    make(chain);
}

void BatchInstall::make(const DemoChainOptions &chain)
{
    // When the temporary folder could not be made, nothing else is attempted and m_error says so.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QDir d(root());
    for (const char *sub : {"BIN", "DAT", "LOG", "config"})
        d.mkpath(QString::fromLatin1(sub));
    if (!QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program())) {
        m_error = QStringLiteral("the program could not be copied");
        return;
    }
    QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write(QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n").toUtf8()) < 0) {
        m_error = QStringLiteral("no configuration file");
        return;
    }
    ini.close();
    // fill returns an error text, which is empty on success.
    m_error = SqliteFile::fill(root() + QStringLiteral("/DAT/chain.db"),
                               [&](QSqlDatabase &db) { DemoChain(chain).generate(db); });
    if (!m_error.isEmpty())
        return;
    m_error = SqliteFile::fill(root() + QStringLiteral("/DAT/menu.db"), [](QSqlDatabase &db) {
        MenuDemoData::createForUser(db, QStringLiteral("T01"), QStringLiteral("G1"));
    });
    if (!m_error.isEmpty())
        return;
    // The catalogue writer reports failure by throwing Failure, which is turned into m_error.
    try {
        MenuDemoData::writeMessageCatalogue(catalogue(), MenuDemoData::standardMessages());
    } catch (const Failure &failure) {
        m_error = failure.description();
        return;
    }
    // Each setting call does nothing once an earlier step has failed.
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("ZM"));
    setting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZM"),
            QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/chain.db"));
}

void BatchInstall::setting(const QString &app, const QString &section, const QString &key,
                           const QString &value)
{
    if (!m_error.isEmpty())
        return;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same XDG_CONFIG_HOME as environment(), so the program reads the settings written here.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HOF_BINARY_DIR "/tools/hof-setting"), {app, section, key, value});
    // A timeout or a nonzero exit records hof-setting's standard error as the failure.
    if (!p.waitForFinished() || p.exitCode() != 0)
        m_error = QStringLiteral("hof-setting failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
}

QStringList BatchInstall::identity() const
{
    // User T01 and group G1 are the ones make creates in menu.db.
    return {QStringLiteral("--user"),
            QStringLiteral("T01"),
            QStringLiteral("--group"),
            QStringLiteral("G1"),
            QStringLiteral("--menu-connect"),
            QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db")};
}

QStringList BatchInstall::reportArgs(const QStringList &extra, const QString &report) const
{
    QStringList args{QStringLiteral("--batch"),  report,
                     QStringLiteral("--end"),    kLastDay,
                     QStringLiteral("--stores"), QStringLiteral("all"),
                     QStringLiteral("--types"),  QStringLiteral("all")};
    // single-day takes only --end; every other report also gets --begin.
    if (report != QLatin1String("single-day"))
        args << QStringLiteral("--begin") << QStringLiteral("2026/12/07");
    return args + identity() + extra;
}

QProcessEnvironment BatchInstall::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Removed so that these variables in the caller's environment do not reach the program.
    env.remove(QStringLiteral("HOF_SQL_TRACE"));
    env.remove(QStringLiteral("HOF_DEVENV"));
    return env;
}

void BatchInstall::start(QProcess &process, const QStringList &args, const QProcessEnvironment &env) const
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root());
    process.start(program(), args);
}

BatchInstall::Run BatchInstall::finish(QProcess &process, int waitMs)
{
    Run r;
    // On timeout the process is killed and reaped, finished stays false and exitCode keeps Run's
    // default.
    r.finished = process.waitForFinished(waitMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        r.exitCode = process.exitCode();
    } else {
        // Qt gives the signal's number as the exit code of a crashed run.
        r.exitCode = 128 + process.exitCode();
    }
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

BatchInstall::Run BatchInstall::run(const QStringList &args, const QProcessEnvironment &env, int waitMs,
                                    const QString &exe) const
{
    QProcess p;
    // An empty exe runs the installed program; otherwise the given executable is started with the
    // same environment and working directory.
    if (exe.isEmpty()) {
        start(p, args, env);
    } else {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root());
        p.start(exe, args);
    }
    return finish(p, waitMs);
}

QMap<QString, QByteArray> BatchInstall::filesUnder(const QStringList &folders)
{
    QMap<QString, QByteArray> files;
    for (const QString &folder : folders) {
        // Hidden and system files are included and subfolders are searched. Unreadable files are
        // skipped, and the map is keyed and ordered by full path.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
                files.insert(path, f.readAll());
        }
    }
    return files;
}

} // namespace hof::test
