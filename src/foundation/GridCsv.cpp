/*
 * Turns a grid into comma-separated text and writes it. text walks every row and column, joining
 * fields with commas and ending each row with CR LF. save encodes that text in the given charset,
 * checks that the target folder exists and hands the bytes to writeOutputFile, turning either
 * failure into a thrown Failure.
 */
#include "foundation/GridCsv.h"

#include "foundation/CsvCharset.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/OutputFile.h"

#include <QDir>
#include <QFileInfo>

namespace hof {

namespace {

void appendCsvField(QString &out, const QString &cell)
{
    const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                       cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!quote) {
        out += cell;
        return;
    }
    out += QLatin1Char('"');
    // Each double quote is doubled inside the quotes: a"b,c becomes "a""b,c".
    for (const QChar ch : cell) {
        if (ch == QLatin1Char('"'))
            out += ch;
        out += ch;
    }
    out += QLatin1Char('"');
}

} // namespace

QString GridCsv::text(const GridModel &grid)
{
    QString out;
    const int rows = grid.rows();
    const int cols = grid.cols();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            appendCsvField(out, grid.text(r, c));
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

qsizetype GridCsv::save(const GridModel &grid, const QString &file, const CsvCharset &charset)
{
    qsizetype replaced = 0;
    const QByteArray bytes = charset.encode(text(grid), &replaced);
    if (!QFileInfo(file).absoluteDir().exists())
        throw Failure(76, QStringLiteral("輸出檔的資料夾不存在: ") + QDir::toNativeSeparators(file));
    QString error;
    // The writer's own error text becomes the Failure's description.
    if (!writeOutputFile(file, bytes, &error))
        throw Failure(75, error);
    return replaced;
}

} // namespace hof
