/*
 * Builds a throwaway installation of the program in a temporary folder and starts the copied
 * executable as a separate process. setUp lays out BIN, DAT, LOG and config, copies the built
 * executable, writes the INI, and generates the demo chain into an SQLite file. When pgInfo names
 * a valid server, it also generates the chain into a PostgreSQL database per test program. It then
 * creates the message catalogue, the menu database, the rights and the settings. Settings are
 * written by the hof-setting tool with XDG_CONFIG_HOME pointed at the installation's config
 * folder, the same folder every run is given. run repeats the hand-over before each start; runAs
 * starts without it.
 */
#include "BatchInstallation.h"

#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "foundation/SettingsStore.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace hof::test {

namespace {
// reportArgs hard-codes 2026/12/11 and 2026/12/09, so changing this date or o.days means changing
// those strings too.
const QDate kLastDay(2026, 12, 11);
} // namespace

void BatchInstallation::setUp()
{
    // An invalid temporary folder ends setUp here, before anything is written.
    QVERIFY(m_dir.isValid());
    QDir d(root());
    for (const char *sub : {"BIN", "DAT", "LOG", "config"})
        QVERIFY(d.mkpath(QString::fromLatin1(sub)));
    // QFile::copy does not overwrite an existing file, so this copy works only on the fresh folder
    // that setUp starts from.
    QVERIFY(QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program()));
    writeIni();

    DemoChainOptions o;
    o.stores = 4;
    o.items = 20;
    o.days = 5;
    o.lastDay = kLastDay;
    // Kept for the ID_KIT connection string below and as the source that damagedChain copies.
    m_sqliteFile = root() + QStringLiteral("/DAT/chain.db");
    {
        // The scoped block destroys the QSqlDatabase handle before removeDatabase, so the named
        // connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(m_sqliteFile);
        QVERIFY(db.open());
        DemoChain(o).generate(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));

    // A database of each test program's own: the batch programs may run side by side.
    const QString pgDatabase = QCoreApplication::applicationName().toLower();
    // Without a valid test server the PostgreSQL step is skipped and m_pgConnect stays empty.
    const PgInfo pg = pgInfo();
    if (pg.valid()) {
        QString error;
        QVERIFY2(recreatePgDatabase(pg, pgDatabase, &error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("makepg"));
            db.setHostName(pg.host);
            db.setPort(pg.port);
            db.setUserName(pg.user);
            db.setDatabaseName(pgDatabase);
            QVERIFY(db.open());
            DemoChain(o).generate(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("makepg"));
        // The last arg call fills %3 and %4 together; with host "localhost" and port 5432 this
        // gives "...Server=localhost;Port=5432;Database=<name>;User ID=<user>;Password=".
        m_pgConnect = QStringLiteral("Provider=PostgreSQL;Server=%1;Port=%2;Database=%3;User ID=%4;Password=")
                          .arg(pg.host)
                          .arg(pg.port)
                          .arg(pgDatabase, pg.user);
    }

    // The message catalogue beside the program and the menu database:
    // user T01 in group G1 may run and print; group GN may not run,
    // group GP may run but not print.
    MenuDemoData::writeMessageCatalogue(root() + QStringLiteral("/BIN/IDMSG.MDB"),
                                        MenuDemoData::standardMessages());
    {
        // This "menu" connection must be removed, as it is at the end of the block, before
        // addRight opens its own connection under the same name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
        db.setDatabaseName(root() + QStringLiteral("/DAT/menu.db"));
        QVERIFY(db.open());
        MenuDemoData::createMenuTables(db);
        MenuDemoData::addUser(db, QStringLiteral("T01"), QString());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("menu"));
    // The third and fourth arguments are the run and print flags: G1 gets both, GN loses run, GP
    // loses print.
    addRight(QStringLiteral("G1"), QStringLiteral("HOF0318"), QStringLiteral("Y"), QStringLiteral("Y"));
    addRight(QStringLiteral("GN"), QStringLiteral("HOF0318"), QStringLiteral("N"), QStringLiteral("Y"));
    addRight(QStringLiteral("GP"), QStringLiteral("HOF0318"), QStringLiteral("Y"), QStringLiteral("N"));

    // APID ZM is the same key that addRight writes as apId and that names the ADOCntStr entry
    // below.
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("ZM"));
    setting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZM"),
            QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile);
}

QString BatchInstallation::readSetting(const QString &key) const
{
    // SettingsStore is read in this process, so XDG_CONFIG_HOME is pointed at the installation
    // only for the read and then set back.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("/config")).toLocal8Bit());
    const QString value = SettingsStore::GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), key);
    qputenv("XDG_CONFIG_HOME", old);
    return value;
}

void BatchInstallation::handOver(const QString &group, const QString &user) const
{
    // All three values are written on every call, because the program clears them after reading
    // them.
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
            QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db"));
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"), group);
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"), user);
}

void BatchInstallation::addRight(const QString &group, const QString &prog, const QString &rFlag,
                                 const QString &pFlag) const
{
    {
        // Opens and removes its own "menu" connection, so no other connection of that name may be
        // open while this runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
        db.setDatabaseName(root() + QStringLiteral("/DAT/menu.db"));
        QVERIFY(db.open());
        MenuRight r;
        r.grpId = group;
        r.apId = QStringLiteral("ZM");
        r.progId = prog;
        r.rFlag = rFlag;
        r.pFlag = pFlag;
        MenuDemoData::addRight(db, r);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("menu"));
}

BatchInstallation::Run BatchInstallation::run(const QStringList &args, const QString &trace,
                                              const QString &exe, const QString &group,
                                              const QString &user) const
{
    // The lambda captures trace by reference; that is fine because runAs calls it before
    // returning. An empty trace adds no HOF_SQL_TRACE at all.
    handOver(group, user);
    return runAs(
        args,
        [&](QProcessEnvironment &env) {
            if (!trace.isEmpty())
                env.insert(QStringLiteral("HOF_SQL_TRACE"), trace);
        },
        120000, exe);
}

QProcessEnvironment BatchInstallation::runEnvironment() const
{
    // Starting from the system environment keeps PATH and the rest. XDG_CONFIG_HOME matches the
    // folder setting() writes to, and HOF_DEVENV is removed so a value in the shell running the
    // tests never reaches the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("HOF_DEVENV"));
    return env;
}

BatchInstallation::Run BatchInstallation::runAs(const QStringList &args,
                                                const std::function<void(QProcessEnvironment &)> &tweak,
                                                int waitMs, const QString &exe) const
{
    QProcess p;
    QProcessEnvironment env = runEnvironment();
    // The tweak runs after the defaults, so it can override or remove any of them.
    if (tweak)
        tweak(env);
    p.setProcessEnvironment(env);
    // With m_workDir empty, QProcess keeps the test's own working folder.
    if (!m_workDir.isEmpty())
        p.setWorkingDirectory(m_workDir);
    p.start(exe.isEmpty() ? program() : exe, args);
    Run r;
    // A program that never starts also makes waitForFinished return false, so it likewise comes
    // back with exitCode -1 and an empty out. The second wait after kill lets stderr be read.
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // A crash gives -2, so it is told apart from the timeout's -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void BatchInstallation::setting(const QString &app, const QString &section, const QString &key,
                                const QString &value) const
{
    // Runs the tool synchronously with QProcess's default wait; a tool that fails or hangs fails
    // the check.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HOF_BINARY_DIR "/tools/hof-setting"), {app, section, key, value});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
}

void BatchInstallation::writeIni(const QString &extra) const
{
    // Truncate rewrites the whole file, so each call replaces earlier extras. The extra lines
    // follow the [PARAM] lines and so fall in that section, for example
    // "Calendar=YYMMDD\r\nDateSep=/\r\n".
    QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write((QStringLiteral("[PARAM]\r\nCustName=測試餐飲\r\n") + extra).toUtf8());
}

// The byte-order mark a CSV export starts with is dropped, as its readers
// drop it.
QString BatchInstallation::readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty text, the same as an empty file.
    QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // Only one leading byte-order mark is removed; a second one stays in the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList BatchInstallation::reportArgs(const QStringList &outputs) const
{
    // A single-day report gives only --end; the outputs, such as output options, follow the fixed
    // arguments unchanged.
    return QStringList{QStringLiteral("--batch"),    QStringLiteral("single-day"), QStringLiteral("--end"),
                       QStringLiteral("2026/12/11"), QStringLiteral("--stores"),   QStringLiteral("all"),
                       QStringLiteral("--types"),    QStringLiteral("all")} +
           outputs;
}

QStringList BatchInstallation::reportArgs(const QString &report, const QString &csv)
{
    QStringList args{QStringLiteral("--batch"),  report,
                     QStringLiteral("--begin"),  QStringLiteral("2026/12/09"),
                     QStringLiteral("--end"),    QStringLiteral("2026/12/11"),
                     QStringLiteral("--stores"), QStringLiteral("all"),
                     QStringLiteral("--types"),  QStringLiteral("all"),
                     QStringLiteral("--csv"),    csv};
    // Any report whose name ends in "-usage", such as production-usage, also gets every material
    // and the detail print.
    if (report.endsWith(QLatin1String("-usage")))
        args << QStringLiteral("--materials") << QStringLiteral("all") << QStringLiteral("--print-detail");
    return args;
}

QString BatchInstallation::damagedChain(const QString &name, const QString &sql) const
{
    // For name "broken" this is root/DAT/broken.db; any earlier copy is removed first because
    // QFile::copy will not overwrite it.
    const QString file = root() + QStringLiteral("/DAT/") + name + QStringLiteral(".db");
    QFile::remove(file);
    if (!QFile::copy(m_sqliteFile, file))
        return QString();
    // The copy is made owner-writable so the statements below can change it whatever mode the
    // source has.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (!sql.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(file);
            if (!db.open())
                return QString();
            QSqlQuery q(db);
            // Statements are split on ';' with empty pieces skipped, so "DELETE FROM a; UPDATE b
            // SET c=1;" runs as two statements. The first failing statement is logged and makes
            // the result empty.
            for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (!q.exec(statement)) {
                    qWarning() << q.lastError().text();
                    return QString();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }
    return file;
}

} // namespace hof::test
