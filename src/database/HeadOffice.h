#pragma once

#include "database/Dialect.h"
#include "database/HeadOfficeSettings.h"
#include "foundation/LocalConfig.h"

#include <QString>

namespace hof {

class DbConnection;

// Head-office settings from the chain database's xxPARAM table.

// Reads one setting from the chain database (ParamID, letter case ignored on PostgreSQL). When the
// row exists, value receives its ParamValue (null as empty text); when there
// is no row, value is left as it was. True when the value is not empty.
// Failures go to the error log under "getParamValue" and give false.
bool getParamValue(const DbConnection &chain, const Dialect &dialect, const QString &name, QString &value);

// The statement getParamValue sends for one setting.
QString ParamLookupSql(const Dialect &dialect, const QString &name);

// Sets the default business date (yesterday) and the head-office settings
// read from the chain database in settings, each with its fallback when the table has no value for it. A
// logo the head office names replaces the configured one.
void InitHOF(LocalConfig &config, const DbConnection &chain, const Dialect &dialect,
             HeadOfficeSettings &settings);

} // namespace hof
