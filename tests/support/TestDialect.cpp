/*
 * Lets SetDBType derive the dialect from an unopened SQLOLEDB connection string, then replaces the
 * dialect's date quote.
 */
#include "TestDialect.h"

namespace hof::test {

Dialect sqlServerDialect(const QString &dateQuote)
{
    DbConnection conn;
    conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=s"));
    Dialect dialect = SetDBType(conn);
    dialect.gsDateQuote = dateQuote;
    return dialect;
}

} // namespace hof::test
