#include "BatchInstall.h"

#include "demo/DemoChain.h"
#include "demo/MenuDemoData.h"
#include "foundation/SettingsStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace hof::test {

BatchInstall::BatchInstall()
{
    make();
}

bool BatchInstall::isValid(QString *error) const
{
    *error = m_error;
    return m_error.isEmpty();
}

void BatchInstall::make()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    QDir d(root());
    for (const char *sub : {"BIN", "DAT", "LOG", "config"})
        d.mkpath(QString::fromLatin1(sub));
    if (!QFile::copy(QStringLiteral(HOF_BINARY_DIR "/HOF0318"), program())) {
        m_error = QStringLiteral("cannot copy the program from " HOF_BINARY_DIR);
        return;
    }
    writeIni();

    DemoChainOptions o;
    o.stores = 4;
    o.items = 20;
    o.days = 5;
    o.lastDay = QDate(kLastYear, kLastMonth, kLastDay);
    const QString chain = root() + QStringLiteral("/DAT/chain.db");
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batchinstall"));
        db.setDatabaseName(chain);
        if (db.open())
            DemoChain(o).generate(db);
        else
            m_error = QStringLiteral("cannot create the chain database");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("batchinstall"));

    MenuDemoData::writeMessageCatalogue(root() + QStringLiteral("/BIN/IDMSG.MDB"),
                                        MenuDemoData::standardMessages());
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batchinstall"));
        db.setDatabaseName(root() + QStringLiteral("/DAT/menu.db"));
        if (db.open()) {
            MenuDemoData::createMenuTables(db);
            MenuDemoData::addUser(db, QStringLiteral("T01"), QString());
            MenuRight r;
            r.grpId = QStringLiteral("G1");
            r.apId = QStringLiteral("ZM");
            r.progId = QStringLiteral("HOF0318");
            r.rFlag = QStringLiteral("Y");
            r.pFlag = QStringLiteral("Y");
            MenuDemoData::addRight(db, r);
        } else {
            m_error = QStringLiteral("cannot create the menu database");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("batchinstall"));
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"), QStringLiteral("ZM"));
    setting(QStringLiteral("ID_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZM"),
            QStringLiteral("Provider=SQLite;Data Source=") + chain);
}

void BatchInstall::setting(const QString &app, const QString &section, const QString &key,
                           const QString &value) const
{
    // The store of this installation, not the test's own.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + QStringLiteral("/config")));
    SettingsStore::SaveSetting(app, section, key, value);
    if (had)
        qputenv("XDG_CONFIG_HOME", old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void BatchInstall::writeIni(const QStringList &extra) const
{
    QFile ini(root() + QStringLiteral("/DAT/IDPARAM.INI"));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write((QStringList{QStringLiteral("[PARAM]"), QStringLiteral("CustName=測試餐飲")} + extra)
                      .join(QStringLiteral("\r\n"))
                      .append(QStringLiteral("\r\n"))
                      .toUtf8());
}

ProgramRun BatchInstall::run(const QStringList &args, const QProcessEnvironment &extraEnv) const
{
    // The menu program's hand-over is used up by every start.
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
            QStringLiteral("Provider=SQLite;Data Source=") + root() + QStringLiteral("/DAT/menu.db"));
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"), QStringLiteral("G1"));
    setting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("T01"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("HOF_DEVENV"));
    env.remove(QStringLiteral("HOF_PRINT_TO_PDF"));
    env.insert(extraEnv);
    return ProgramRun::of(program(), args, env, QString(), 120000);
}

} // namespace hof::test
