#pragma once

#include "database/DbConnection.h"

#include <QString>
#include <QVariant>

namespace hof {

// The SQL dialect of the chain database and the two literal makers through
// which every text and date value enters a statement.

// Sets gsDBType, gsNowFunc, gsDateQuote, gsWildcard and gsIdentitySQL from
// the connection's provider name and connection string (gCnn when the given
// connection has no connection string). A kind code ("SQLOLED", "MSDAORA",
// "MSDASQL", "MICROSO", "POSTGRE") replaces the one derived from the provider.
void SetDBType(const DbConnection &conn = gCnn, const QString &kind = QString());

// The seven-letter provider code SetDBType derives from a connection.
QString ProviderCode(const QString &providerName, const QString &connectionString);

// An SQL string literal: apostrophes doubled, blanks at both ends removed,
// in apostrophes. Null or empty values give ''. Never fails.
QString QuotStr(const QString &value);
QString QuotStr(const QVariant &value);

// An SQL date literal "YYYY/MM/DD HH:MM:SS" wrapped as gsDateQuote says (or
// the TO_DATE form for Oracle, also when kind is "MSDAORA"); "NULL" when the
// value is not a date.
QString QuotDate(const QVariant &value, const QString &kind = QString());

} // namespace hof
