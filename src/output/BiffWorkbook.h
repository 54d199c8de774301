#pragma once

#include "output/BiffTextPool.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace hof {

// A new Excel 97-2003 workbook (BIFF8 in an OLE2 compound file) of
// worksheets holding text cells. Empty texts leave the cell empty.
class BiffWorkbook
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCols = 256;
    static constexpr int kMaxText = 32767;
    // The cell style every text cell uses (the first one after the 15 style
    // records).
    static constexpr int kCellXf = 15;

    // Returns the sheet index. Throws Failure on a name Excel refuses.
    int addSheet(const QString &name);
    // Throws Failure outside the sheet's 65,536 rows × 256 columns or for a
    // text longer than a cell holds.
    void setCell(int sheet, int row, int col, const QString &text);
    // Appends a row below the sheet's last row; throws like setCell.
    void appendRow(int sheet, const QStringList &cells);
    int rowCount(int sheet) const;
    // Room for rows of about `chars` characters in all to be appended to
    // the sheet, when it is known ahead: memory is then taken once.
    void reserveRows(int sheet, int rows, qsizetype cells, qsizetype chars);

    // The "Workbook" stream.
    QByteArray workbookStream() const;
    // The whole file image. Throws Failure.
    QByteArray toBytes() const;
    // Writes the file image to out as it is made; only the string table is
    // held whole. Throws Failure (a failed write sticks to the device).
    void write(QIODevice &out) const;

    // Writes through OutputFile: the target is replaced only when the new
    // file is complete. Throws Failure.
    void save(const QString &file) const;

private:
    // A cell is 0 (empty) or 1 + the number of its text in the workbook's
    // pool. Texts a later write replaced stay in the pool but are left out
    // of the file.
    struct Sheet
    {
        QString name;
        std::vector<std::vector<quint32>> rows;
    };
    QList<Sheet> m_sheets;
    BiffTextPool m_texts;

    // Where the cells' texts go in the shared string table.
    struct Table
    {
        quint32 references = 0;     // cells holding a text
        quint32 placed = 0;         // texts in the table
        bool poolOrder = true;      // the table is the pool's first `placed` texts
        std::vector<quint32> place; // otherwise: 1 + place, by 1 + pool number
    };
    Table table() const;
    // The stream's globals up to their EOF, the sheets' offsets filled in.
    QByteArray globals(const Table &t) const;
    static qsizetype sheetSize(const Sheet &s);
    void writeSheet(qsizetype i, const Table &t, QIODevice &out) const;
    Sheet &sheetAt(int sheet);
};

} // namespace hof
