#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;

namespace hof {

// What the chain's statements need from an SQLite database that the other
// databases give by themselves.
//
// The report statements call Left(text, n). SQLite has no such function,
// and its parser reads a bare LEFT as the join keyword, so even a registered
// function is only reachable as "left"(...). Every statement therefore passes
// through rewrite() before it runs, and every connection gets the function
// from installFunctions() once it is open.
//
// Dates live in SQLite as texts "YYYY/MM/DD HH:MM:SS" in columns declared
// DATE, DATETIME or TIMESTAMP; Qt's driver hands them over as plain text, so
// the declared type is read from the statement itself.
class SqliteSupport
{
public:
    // Registers left(text, n) on the open connection: the first n characters
    // (not bytes) of the text; NULL when either argument is NULL. Throws
    // Failure when the connection is not an open SQLite connection.
    static void installFunctions(const QSqlDatabase &db);

    // Makes the open connection wait up to waitMs for another connection's
    // lock, in pauses that a statement canceller can end at once
    // (sqlite3_interrupt does not end such a wait). Throws Failure as
    // installFunctions does.
    static void installLockWait(const QSqlDatabase &db, int waitMs);

    // The open connection's own SQLite handle. Throws Failure as
    // installFunctions does.
    static sqlite3 *handle(const QSqlDatabase &db);

    // Left( as a function call (any case, outside quoted strings and
    // comments) becomes "left"( and the Access date literal
    // #YYYY/MM/DD HH:MM:SS# becomes the quoted text 'YYYY/MM/DD HH:MM:SS'.
    static QString rewrite(const QString &sql);

    // The declared type of a result column of an executed SQLite query, as
    // written in the table definition; empty for expressions.
    static QString declaredType(const QSqlQuery &query, int column);
    // Declared DATE, DATETIME or TIMESTAMP.
    static bool isDateType(const QString &declaredType);
    // The stored form of a date "YYYY/MM/DD HH:MM:SS".
    static bool looksLikeStoredDate(const QString &text);
};

} // namespace hof
