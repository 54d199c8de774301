#include "database/LoadFG.h"

#include "database/DbConnection.h"
#include "database/RecordSet.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"

#include <QStringList>

namespace hof {

namespace {
// Marks a row as loaded from the database.
constexpr int kLoadedRowTag = 9;
} // namespace

QString FieldText(const DateStyle &style, const RecordSet &rs, int index)
{
    const QVariant v = rs.value(index);
    if (!v.isValid() || v.isNull())
        return {};
    if (rs.isDateField(index)) {
        const QString name = rs.fieldName(index).toUpper();
        if (name == QLatin1String("FILEDATE") || name == QLatin1String("UPDDATE")) {
            const std::optional<QDateTime> when = ParseDateValue(v);
            return when ? when->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : v.toString();
        }
        return DBDateDisp(style, v);
    }
    return rs.text(index);
}

bool LoadFG(const DbConnection &conn, const DateStyle &style, GridModel &grid, const QString &pvSQL,
            bool append)
{
    bool result = false;
    RecordSet rs;
    bool redrawOff = false;
    // Runs on every way out: the grid is never left frozen.
    auto cleanUp = [&] {
        try {
            rs.close();
        } catch (...) {
        }
        if (redrawOff)
            grid.setRedraw(true);
        if (grid.rows() > 1)
            grid.setRow(1);
    };
    try {
        rs = conn.execute(pvSQL);
        redrawOff = true;
        grid.setRedraw(false);
        if (!append)
            grid.setRows(grid.fixedRows());
        if (!rs.eof()) {
            const int fields = rs.fieldCount();
            grid.setCols(fields);
            QStringList cells;
            while (!rs.eof()) {
                cells.clear();
                for (int i = 0; i < fields; ++i)
                    cells.append(FieldText(style, rs, i));
                // Cells are set one by one, so a tab inside a value stays in
                // its cell instead of shifting the rest of the row.
                grid.addRow(cells);
                grid.setRowData(grid.rows() - 1, kLoadedRowTag);
                rs.moveNext();
            }
            result = true;
        }
        cleanUp();
        return result;
    } catch (...) {
        ReportError(QStringLiteral("LoadFG") + QStringLiteral("\r\n") + QStringLiteral("pvSQL:") + pvSQL);
        cleanUp();
        return false;
    }
}

} // namespace hof
