#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSqlDatabase;

namespace hof {

// One row of the menu database's ID_Right table. Flags are QVariants so that
// a null flag can be stored as well.
struct MenuRight
{
    QString grpId;
    QString apId;
    QString progId;
    QVariant rFlag = QStringLiteral("Y");
    QVariant aFlag = QStringLiteral("Y");
    QVariant dFlag = QStringLiteral("Y");
    QVariant uFlag = QStringLiteral("Y");
    QVariant qFlag = QStringLiteral("Y");
    QVariant pFlag = QStringLiteral("Y");
};

// The local data the suite's menu program and installer provide around a
// report program, for demo installations and tests: a message catalogue
// (SQLite file with the table Msg) and the menu database's user and rights
// tables (ID_User, ID_Right) on any database Qt can write.
class MenuDemoData
{
public:
    // The catalogue texts this program asks for.
    static QList<QPair<QString, QVariant>> standardMessages();
    // The text of one of them; empty when there is none of that id.
    static QString standardMessage(const QString &id);

    // Writes a new catalogue file (an existing file is replaced) holding the
    // messages; a null QVariant stores a null MsgText. MsgID compares
    // without regard to letter case, as in the suite's Access catalogues.
    // Throws Failure.
    static void writeMessageCatalogue(const QString &file, const QList<QPair<QString, QVariant>> &messages);

    // Creates ID_User and ID_Right on the open database, dropping existing
    // ones. Throws Failure.
    static void createMenuTables(const QSqlDatabase &db);
    static void addUser(const QSqlDatabase &db, const QString &userId, const QVariant &password);
    static void addRight(const QSqlDatabase &db, const MenuRight &right);
    // A menu database of one user, without a password, whose group may do
    // everything in this program (application ZM). Throws Failure.
    static void createForUser(const QSqlDatabase &db, const QString &userId, const QString &grpId);
};

} // namespace hof
