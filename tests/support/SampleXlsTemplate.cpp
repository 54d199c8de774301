/*
 * Builds a three-sheet workbook with the BIFF writer and saves it to the given file. The sheets
 * are a cover, REPORT and notes. Each is filled row by row from a fixed list of string rows, and
 * REPORT's rows come from reportTop.
 */
#include "SampleXlsTemplate.h"

#include "output/BiffWorkbook.h"

namespace hof::test {

namespace {

// The empty middle row still appends a row, so the cover's third row lands on the third line.
const QList<QStringList> kCover{
    {QStringLiteral("封面"), QStringLiteral("總公司")}, {}, {QString(), QStringLiteral("製表人: 王小明")}};
const QList<QStringList> kNotes{{QStringLiteral("備註"), QStringLiteral("notes")}};

} // namespace

const QList<QStringList> &SampleXlsTemplate::reportTop()
{
    // Built once, on the first call; the two leading empty cells of the third row push the unit
    // text into the third column.
    static const QList<QStringList> rows{{QStringLiteral("分店產銷存日報表")},
                                         {QStringLiteral("日期"), QStringLiteral("2024/03/05")},
                                         {QString(), QString(), QStringLiteral("單位: 份")}};
    return rows;
}

void SampleXlsTemplate::write(const QString &file)
{
    BiffWorkbook book;
    const int coverSheet = book.addSheet(QStringLiteral("封面"));
    const int reportSheet = book.addSheet(QStringLiteral("REPORT"));
    const int notesSheet = book.addSheet(QStringLiteral("備註"));
    for (const QStringList &row : kCover)
        book.appendRow(coverSheet, row);
    for (const QStringList &row : reportTop())
        book.appendRow(reportSheet, row);
    for (const QStringList &row : kNotes)
        book.appendRow(notesSheet, row);
    book.save(file);
}

} // namespace hof::test
