/*
 * Reads spreadsheets back as text through outside tools so tests can compare their cells. Python
 * scripts using openpyxl or xlrd print every sheet's name and rows as JSON, and sheetsFromJson
 * turns that into a map from sheet name to rows. LibreOffice converts the file to CSV, which
 * parseCsv splits. normalised drops trailing empty cells and rows from all three readers' output,
 * so readers that pad rows differently still compare equal.
 */
#include "XlsxReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace hof::test {

namespace {

// Values that are not strings get a "#" prefix, so a number can be told apart from text that looks
// like it; empty cells become empty strings.
const char *kOpenpyxlReader = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
out = []
for sh in book.worksheets:
    rows = []
    for row in sh.iter_rows(values_only=True):
        rows.append(["" if v is None else (v if isinstance(v, str) else "#" + str(v)) for v in row])
    out.append([sh.title, rows])
print(json.dumps(out))
)";

// Every value goes through str(), so numbers carry no marker here, and a number xlrd reads as a
// float, such as 3, prints as "3.0".
const char *kXlrdReader = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = []
for sh in book.sheets():
    rows = [[str(sh.cell_value(r, c)) for c in range(sh.ncols)] for r in range(sh.nrows)]
    out.append([sh.name, rows])
print(json.dumps(out))
)";

QString python()
{
    // The distribution's interpreter has openpyxl; one found first on PATH
    // (a private Python) may not.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

QString soffice()
{
    // Empty when soffice is not on PATH, which is what haveLibreOffice tests.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

} // namespace

QList<QStringList> XlsxReaders::normalised(QList<QStringList> rows)
{
    // For example, [["a","",""],[""],[]] becomes [["a"]]: each row's trailing empty cells go
    // first, then the empty rows at the end; empty rows in the middle stay.
    for (QStringList &row : rows)
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QMap<QString, QList<QStringList>> XlsxReaders::openpyxl(const QString &file, QStringList *order,
                                                        QString *error)
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxlReader), file});
    // Waits up to two minutes; a failed start, a timeout, a crash or a non-zero exit code all give
    // an empty map with stderr in *error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return sheetsFromJson(p.readAllStandardOutput(), order);
}

QMap<QString, QList<QStringList>> XlsxReaders::xlrd(const QString &file, QStringList *order, QString *error)
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kXlrdReader), file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return sheetsFromJson(p.readAllStandardOutput(), order);
}

QMap<QString, QList<QStringList>> XlsxReaders::sheetsFromJson(const QByteArray &json, QStringList *order)
{
    QMap<QString, QList<QStringList>> sheets;
    // Invalid JSON gives an empty array, so the result is an empty map with no error set.
    const QJsonArray all = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &s : all) {
        const QJsonArray pair = s.toArray();
        QList<QStringList> rows;
        for (const QJsonValue &row : pair.at(1).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            rows.append(cells);
        }
        // When two sheets share a name, the map keeps the last one's rows while order lists both.
        sheets.insert(pair.at(0).toString(), normalised(rows));
        // order, when given, keeps the workbook's sheet sequence, which the map's sorted keys
        // lose.
        if (order)
            order->append(pair.at(0).toString());
    }
    return sheets;
}

bool XlsxReaders::haveLibreOffice()
{
    return !soffice().isEmpty();
}

QList<QStringList> XlsxReaders::libreOffice(const QString &file, QString *error, const QString &inFilter)
{
    // The folder, with the profile and the output in it, is removed when work goes out of scope.
    QTemporaryDir work;
    // A profile of its own: no clash with a user's running LibreOffice, and
    // nothing left in the home folder.
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QString out = work.filePath(QStringLiteral("out"));
    QStringList args{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless")};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1")
         << QStringLiteral("--outdir") << out << file;
    QProcess p;
    p.start(soffice(), args);
    // Waits up to five minutes and checks only the exit code; a run that writes no CSV is caught
    // below.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        *error = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // The output is named after the input's complete base name: Report.xls converts to
    // out/Report.csv.
    QFile csv(out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("LibreOffice wrote no CSV: ") + QString::fromUtf8(p.readAllStandardOutput()) +
                 QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return normalised(parseCsv(QString::fromUtf8(csv.readAll())));
}

QList<QStringList> XlsxReaders::parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // quoted means the parser is inside a quoted field; any means the current line has characters,
    // so a last line without a line end is still kept.
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        any = true;
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell.append(ch);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(ch);
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote outside a quoted field opens one, even in the middle of a cell.
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row.append(cell);
            cell.clear();
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // CR LF counts as one line end, and a lone CR or LF also ends a line.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            // A trailing line end leaves no extra empty row: "a,b\n" gives the single row [a, b].
            any = false;
        } else {
            cell.append(ch);
        }
    }
    if (any) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

} // namespace hof::test
