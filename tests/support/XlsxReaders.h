#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace hof::test {

// Independent readers of workbooks for the export tests: openpyxl (.xlsx),
// xlrd (.xls) and LibreOffice (headless, converted to CSV; both kinds). Rows come back with trailing
// empty cells and rows dropped, so that both readers compare alike.
class XlsxReaders
{
public:
    // Sheet name -> rows; *order gets the sheet names in workbook order.
    // Every cell that is not a text cell comes back prefixed with "#" (a
    // number cell would read "#35"), so that a comparison catches it.
    // Empty on failure, with the reason in *error.
    static QMap<QString, QList<QStringList>> openpyxl(const QString &file, QStringList *order,
                                                      QString *error);
    // An Excel 97-2003 workbook (.xls) as xlrd reads it: every cell as its
    // text. Empty on failure (xlrd refuses a text it cannot decode), with
    // the reason in *error.
    static QMap<QString, QList<QStringList>> xlrd(const QString &file, QStringList *order, QString *error);
    // The first sheet as LibreOffice converts it to UTF-8 CSV; inFilter
    // (--infilter) names an import filter with its options, else LibreOffice
    // picks its default.
    static QList<QStringList> libreOffice(const QString &file, QString *error,
                                          const QString &inFilter = QString());
    // Whether LibreOffice is installed.
    static bool haveLibreOffice();

    static QList<QStringList> normalised(QList<QStringList> rows);
    // The sheets a reader script printed as JSON ([[name, [[cell, ...], ...]], ...]),
    // each normalised; the sheets' order in *order when given.
    static QMap<QString, QList<QStringList>> sheetsFromJson(const QByteArray &json, QStringList *order);
    // RFC 4180 text (double quotes, doubled inner quotes) into rows.
    static QList<QStringList> parseCsv(const QString &text);
};

} // namespace hof::test
