#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hof {

// Adds text rows to one worksheet of an existing BIFF8 workbook stream,
// below the rows already in use, leaving every other record as it was: the
// new texts go to the end of the shared string table, whose index (EXTSST)
// is made anew, the sheet's size record grows, its row block index (INDEX,
// DBCELL), which would leave the new rows out, is dropped, and the stream
// offsets that moved are fixed up.
class BiffSheetAppender
{
public:
    // Returns the new workbook stream. Rows are written from the first free
    // row in columns 0..n-1; empty texts leave the cell empty. Throws Failure
    // when the sheet is missing, the workbook is protected, not BIFF8 or
    // inconsistent (a sheet not where the workbook says, a string table
    // shorter than its count), or the rows do not fit into 65,536.
    static QByteArray appendRows(const QByteArray &workbook, const QString &sheetName,
                                 const QList<QStringList> &rows);

    // Rows in use of a sheet (last row holding a cell + 1). Throws Failure.
    static int usedRows(const QByteArray &workbook, const QString &sheetName);
};

} // namespace hof
