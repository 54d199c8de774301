/*
 * Builds the demo message catalogue and the menu database's user and rights tables through Qt SQL.
 * Each statement goes through run or runBound, which turn a failed prepare or exec into a thrown
 * Failure, so callers see one error path. The catalogue writer owns a temporary connection under a
 * unique name and removes it on success and on failure. The menu-table functions use the caller's
 * open database, and createForUser drops and recreates both tables before inserting one user and
 * one right.
 */
#include "demo/MenuDemoData.h"

#include "foundation/Failure.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace hof {

namespace {

// Runs on a query object the caller supplies, so one query can serve several unbound statements in
// a row.
void run(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw Failure::fromSqlError(q.lastError());
}

// Prepares a fresh query on each call and binds by position, so the order of values must match the
// order of the placeholders.
void runBound(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Failure::fromSqlError(q.lastError());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw Failure::fromSqlError(q.lastError());
}

} // namespace

// Each id becomes a MsgID in writeMessageCatalogue; the texts are QVariants to fit its message
// list.
QList<QPair<QString, QVariant>> MenuDemoData::standardMessages()
{
    return {
        {QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行!")},
        {QStringLiteral("ErrorNoUserRec"), QStringLiteral("查無使用者資料, 請洽系統管理人員!")},
        {QStringLiteral("ErrorNoRightRec"),
         QStringLiteral("您的群組沒有本程式的權限設定, 請洽系統管理人員!")},
        {QStringLiteral("ErrorNoRunRight"), QStringLiteral("您沒有執行本程式的權限!")},
        {QStringLiteral("Connect_IDMENU_Fail"), QStringLiteral("無法連線主選單資料庫!")},
    };
}

QString MenuDemoData::standardMessage(const QString &id)
{
    // Linear search over a list rebuilt on every call; the first equal id wins, and the comparison
    // is case-sensitive, unlike the catalogue's NOCASE column.
    for (const auto &m : standardMessages()) {
        if (m.first == id)
            return m.second.toString();
    }
    return QString();
}

void MenuDemoData::writeMessageCatalogue(const QString &file, const QList<QPair<QString, QVariant>> &messages)
{
    // Removing the file first makes SQLite create a new database, so the CREATE TABLE below cannot
    // meet an old Msg table.
    if (QFile::exists(file) && !QFile::remove(file))
        throw Failure(75, QStringLiteral("Path/File access error: ") + file);
    // A unique connection name keeps this connection apart from any other connection registered in
    // the process.
    const QString name = QStringLiteral("msgdb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // Held in an inner scope so this handle is gone before the final removeDatabase, which
        // expects no live handle to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        try {
            if (!db.open())
                throw Failure::fromSqlError(db.lastError());
            {
                QSqlQuery q(db);
                // COLLATE NOCASE makes both lookups and the primary key ignore letter case, so two
                // ids that differ only in case fail the insert as duplicates.
                run(q, QStringLiteral("CREATE TABLE Msg (MsgID VARCHAR(30) COLLATE NOCASE PRIMARY KEY, "
                                      "MsgText VARCHAR(255))"));
            }
            for (const auto &m : messages)
                runBound(db, QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES (?, ?)"),
                         {m.first, m.second});
            db.close();
        } catch (...) {
            // On any error the handle is cleared so that removeDatabase can run while still inside
            // this scope; the original exception is then rethrown unchanged.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void MenuDemoData::createMenuTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Dropping first lets the function run again on a database that already holds the tables.
    run(q, QStringLiteral("DROP TABLE IF EXISTS ID_User"));
    run(q, QStringLiteral("DROP TABLE IF EXISTS ID_Right"));
    run(q,
        QStringLiteral("CREATE TABLE ID_User (UserID VARCHAR(20) NOT NULL PRIMARY KEY, UserName VARCHAR(40), "
                       "UserPWD VARCHAR(40))"));
    run(q,
        QStringLiteral("CREATE TABLE ID_Right (GrpID VARCHAR(20) NOT NULL, APID VARCHAR(10) NOT NULL, "
                       "ProgID VARCHAR(20) NOT NULL, RFlag VARCHAR(1), AFlag VARCHAR(1), DFlag VARCHAR(1), "
                       "UFlag VARCHAR(1), QFlag VARCHAR(1), PFlag VARCHAR(1), "
                       "PRIMARY KEY (GrpID, APID, ProgID))"));
}

void MenuDemoData::addUser(const QSqlDatabase &db, const QString &userId, const QVariant &password)
{
    // The user id fills both UserID and UserName.
    runBound(db, QStringLiteral("INSERT INTO ID_User (UserID, UserName, UserPWD) VALUES (?, ?, ?)"),
             {userId, userId, password});
}

void MenuDemoData::addRight(const QSqlDatabase &db, const MenuRight &r)
{
    runBound(
        db,
        QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag, AFlag, DFlag, UFlag, QFlag, PFlag) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.grpId, r.apId, r.progId, r.rFlag, r.aFlag, r.dFlag, r.uFlag, r.qFlag, r.pFlag});
}

void MenuDemoData::createForUser(const QSqlDatabase &db, const QString &userId, const QString &grpId)
{
    createMenuTables(db);
    addUser(db, userId, QString());
    // MenuRight's flags all default to "Y", so this one row grants every flag for program HOF0318
    // in application ZM to the group.
    MenuRight right;
    right.grpId = grpId;
    right.apId = QStringLiteral("ZM");
    right.progId = QStringLiteral("HOF0318");
    addRight(db, right);
}

} // namespace hof
