#pragma once

#include "foundation/DateStyle.h"

#include <QString>

namespace hof {

class DbConnection;
class GridModel;
class RecordSet;

// Fills the grid with the result of one statement on conn: one row per
// record, one column per field, every cell as text, each new row tagged 9.
// Without append the grid is first cut back to its fixed rows. True when at
// least one record was loaded; false for an empty result or a failure, which
// is reported under "LoadFG" with the statement. Date fields are shown in
// style.
bool LoadFG(const DbConnection &conn, const DateStyle &style, GridModel &grid, const QString &pvSQL,
            bool append = false);

// The cell text LoadFG writes for one field of the current record: dates in
// the display form (FILEDATE and UPDDATE with their time of day), numbers in
// plain decimal form, null as empty text.
QString FieldText(const DateStyle &style, const RecordSet &rs, int index);

} // namespace hof
