#pragma once

#include "database/Dialect.h"

#include <QString>

namespace hof::test {

// The dialect of an SQL Server connection, with dateQuote around date
// literals instead of the apostrophe: for checking statement texts exactly
// without a connection.
Dialect sqlServerDialect(const QString &dateQuote = QStringLiteral("'"));

} // namespace hof::test
