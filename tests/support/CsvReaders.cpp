/*
 * Reads an exported file with two outside tools, each run as a separate process. python3 parses
 * the CSV with an inline script and prints the rows as JSON, and iconv converts the file to UTF-8.
 * Each tool gets up to 60 seconds; a timeout, crash or non-zero exit puts its standard error into
 * *error, which must not be null, and returns empty.
 */
#include "CsvReaders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace hof::test {

namespace {

// newline="" leaves line breaks inside quoted fields to the csv module, and the rows come out as a
// JSON array of string arrays.
const char *kCsvReader = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    print(json.dumps(list(csv.reader(f))))
)PY";

} // namespace

QList<QStringList> CsvReaders::pythonUtf8Sig(const QString &file, QString *error)
{
    QProcess p;
    // The distribution's interpreter, as the other readers use.
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kCsvReader), file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("python3 csv failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QList<QStringList> rows;
    // Each cell is a JSON string, so toString keeps its text as the csv module read it.
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

QString CsvReaders::iconvText(const QString &file, const QByteArray &charset, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(charset),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("iconv -f %1 failed: ").arg(QString::fromLatin1(charset)) +
                 QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // iconv's output is UTF-8 by the -t argument, hence fromUtf8.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace hof::test
