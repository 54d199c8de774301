#pragma once

#include <QString>
#include <QStringList>

namespace hof {

class GridModel;
class PreparedReport;

// The preview window's two exports of the export list: comma-separated text
// and a workbook. The workbook is Excel 97-2003, either new or a copy of the
// template "Report.xls" in the program folder with the rows appended to its
// sheet REPORT; a file name ending in ".xlsx" gets a new Office Open XML
// workbook instead (the template is an .xls and is not used for it). Each
// routine reports its own failures and returns false after them.
class ReportExport
{
public:
    // "存檔CSV" after the save dialog: a name without a folder (what a
    // cancelled dialog gives) writes nothing. The text is in the character
    // set named by charset (CsvCharset::named: empty is the default); an
    // unknown name is reported like any failure of the export.
    static bool cmdSaveDoc(PreparedReport &preview, const QString &file, const QString &charset = QString());
    // "存檔XLS" after the save dialog: a new .xlsx workbook for a name ending
    // in ".xlsx"; else the template in programFolder when it exists, a new
    // workbook otherwise; programFolder is the current folder again
    // afterwards. Either way the file is written once, whole, through
    // OutputFile; a target that cannot be opened gets the message
    // "無法開啟輸出檔:" and the writer's reason.
    static bool cmdSaveXLS(PreparedReport &preview, const QString &file, const QString &programFolder);
    static bool isXlsxName(const QString &file);

    // A new workbook with the sheet REPORT: a row of column names F0..F(k-1)
    // and then the grid's rows.
    static bool Save2XLS(const GridModel &grid, const QString &file);
    // The same content as Save2XLS in an Office Open XML workbook.
    static bool Save2XLSX(const GridModel &grid, const QString &file);
    // A copy of the workbook sample with the grid's rows appended below the
    // rows in use of its sheet REPORT, written to file. The sample is read
    // and checked and the copy built and read back before file is touched.
    static bool Save2SampleXLS(const GridModel &grid, const QString &file, const QString &sample);
    // That copy's file image. Throws Failure naming the sample and what is
    // wrong with it.
    static QByteArray sampleWorkbook(const GridModel &grid, const QString &sample);

    // The template workbook: the program folder followed by "/Report.xls".
    static QString templateFile(const QString &programFolder);
    // A grid row as workbook cells: every text trimmed of leading and
    // trailing blanks, as the database text literals of the export did.
    static QStringList workbookCells(const GridModel &grid, int row);
};

} // namespace hof
