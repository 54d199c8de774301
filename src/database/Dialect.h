#pragma once

#include "database/DbConnection.h"

#include <QString>
#include <QVariant>

namespace hof {

// The SQL dialect of the chain database and the two literal makers through
// which every text and date value enters a statement.

// What the statements of one connection are written in. A dialect made
// before any connection is open quotes dates with apostrophes and knows
// nothing else.
struct Dialect
{
    QString gsDBType;                          // MS_SQL, ORACLE, PG_SQL, ACCESS or SQL_DB
    QString gsDateQuote = QStringLiteral("'"); // around a date literal; "TO_DATE" for Oracle
    QString gsNowFunc;                         // the server's current time
    QString gsWildcard;                        // the LIKE wildcard
    QString gsIdentitySQL;                     // the statement giving the last identity value
};

// The dialect of a connection, from its provider name and connection string
// (the generic one when it has no connection string). A kind code
// ("SQLOLED", "MSDAORA", "MSDASQL", "MICROSO", "POSTGRE") replaces the one
// derived from the provider.
Dialect SetDBType(const DbConnection &conn, const QString &kind = QString());

// The seven-letter provider code SetDBType derives from a connection.
QString ProviderCode(const QString &providerName, const QString &connectionString);

// An SQL string literal: apostrophes doubled, blanks at both ends removed,
// in apostrophes. Null or empty values give ''. Never fails.
QString QuotStr(const QString &value);
QString QuotStr(const QVariant &value);

// An SQL date literal "YYYY/MM/DD HH:MM:SS" wrapped as the dialect's
// gsDateQuote says (or the TO_DATE form for Oracle, also when kind is
// "MSDAORA"); "NULL" when the value is not a date.
QString QuotDate(const QVariant &value, const Dialect &dialect, const QString &kind = QString());

} // namespace hof
