#include "output/BiffWorkbook.h"

#include "foundation/Failure.h"
#include "output/BiffRecords.h"
#include "output/CompoundFile.h"

#include <QHash>
#include <QSaveFile>

namespace hof {

namespace {

using R = BiffRecords;

QByteArray bof(quint16 kind)
{
    QByteArray d;
    R::put16(d, 0x0600); // BIFF8
    R::put16(d, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    R::put16(d, 0x0DBB); // build and year of Excel 97
    R::put16(d, 0x07CC);
    R::put32(d, 0);
    R::put32(d, 0x00000006);
    return d;
}

QByteArray font(quint16 weight)
{
    QByteArray d;
    R::put16(d, 200); // 10 points in twips
    R::put16(d, 0);
    R::put16(d, 0x7FFF); // automatic colour
    R::put16(d, weight);
    R::put16(d, 0);
    d.append(char(0)); // underline
    d.append(char(0)); // family
    d.append(char(1)); // default character set
    d.append(char(0));
    d.append(R::unicodeString(QStringLiteral("Arial"), false));
    return d;
}

QByteArray xf(bool style)
{
    QByteArray d;
    R::put16(d, 0);                       // font
    R::put16(d, 0);                       // number format "General"
    R::put16(d, style ? 0xFFF5 : 0x0001); // locked; style records have no parent
    d.append(char(0x20));                 // bottom aligned
    d.append(char(0));
    d.append(char(0));
    d.append(char(style ? 0xF4 : 0x00));
    R::put32(d, 0); // no borders
    R::put32(d, 0);
    R::put16(d, 0x20C0); // pattern colours: automatic
    return d;
}

} // namespace

int BiffWorkbook::addSheet(const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool bad = name.isEmpty() || name.size() > 31;
    for (QChar c : name)
        bad = bad || forbidden.contains(c);
    for (const Sheet &s : m_sheets)
        bad = bad || s.name.compare(name, Qt::CaseInsensitive) == 0;
    if (bad)
        throw Failure(5, QStringLiteral("工作表名稱不正確: ") + name);
    m_sheets.append(Sheet{name, {}});
    return int(m_sheets.size() - 1);
}

void BiffWorkbook::setCell(int sheet, int row, int col, const QString &text)
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    if (row < 0 || row >= kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 65536 列, 無法寫入第 %1 列").arg(row + 1));
    if (col < 0 || col >= kMaxCols)
        throw Failure(9, QStringLiteral("工作表最多 256 欄, 無法寫入第 %1 欄").arg(col + 1));
    if (text.size() > kMaxText)
        throw Failure(9, QStringLiteral("儲存格內容超過 32767 字"));
    QList<QStringList> &rows = m_sheets[sheet].rows;
    if (text.isEmpty() && (row >= rows.size() || col >= rows[row].size()))
        return;
    if (rows.size() <= row)
        rows.resize(row + 1);
    QStringList &cells = rows[row];
    if (cells.size() <= col)
        cells.resize(col + 1);
    cells[col] = text;
}

void BiffWorkbook::appendRow(int sheet, const QStringList &cells)
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    const int row = int(m_sheets[sheet].rows.size());
    if (row >= kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 65536 列, 無法寫入第 %1 列").arg(row + 1));
    if (cells.size() > kMaxCols)
        throw Failure(9, QStringLiteral("工作表最多 256 欄, 無法寫入第 %1 欄").arg(cells.size()));
    for (const QString &c : cells)
        if (c.size() > kMaxText)
            throw Failure(9, QStringLiteral("儲存格內容超過 32767 字"));
    m_sheets[sheet].rows.append(cells);
}

int BiffWorkbook::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? int(m_sheets[sheet].rows.size()) : 0;
}

QByteArray BiffWorkbook::workbookStream() const
{
    // Shared strings first: every distinct text once, in order of use.
    QStringList strings;
    QHash<QString, quint32> index;
    quint32 references = 0;
    for (const Sheet &s : m_sheets) {
        for (const QStringList &row : s.rows) {
            for (const QString &text : row) {
                if (text.isEmpty())
                    continue;
                ++references;
                if (!index.contains(text)) {
                    index.insert(text, quint32(strings.size()));
                    strings.append(text);
                }
            }
        }
    }
    QList<R::Record> sst{R::Record{R::kSst, QByteArray(), 0}};
    R::put32(sst[0].data, references);
    R::put32(sst[0].data, quint32(strings.size()));
    QList<std::pair<qsizetype, qsizetype>> starts;
    R::appendSstStrings(sst, strings, &starts);

    QByteArray globals;
    R::append(globals, R::kBof, bof(0x0005));
    {
        QByteArray d;
        R::put16(d, 1200); // texts are UTF-16
        R::append(globals, 0x0042, d);
    }
    {
        QByteArray d;
        for (quint16 v : {0x0000, 0x0000, 0x3FCF, 0x2A4E, 0x0038, 0x0000, 0x0000, 0x0001, 0x0258})
            R::put16(d, v);
        R::append(globals, 0x003D, d); // WINDOW1
    }
    // Four fonts: index 4 does not exist in BIFF, so these are 0 to 3.
    for (quint16 weight : {400, 400, 400, 400})
        R::append(globals, 0x0031, font(weight));
    for (int i = 0; i < 15; ++i)
        R::append(globals, 0x00E0, xf(true));
    R::append(globals, 0x00E0, xf(false));
    {
        QByteArray d;
        R::put16(d, 0x8000); // built-in style "Normal" on style record 0
        d.append(char(0));
        d.append(char(0xFF));
        R::append(globals, 0x0293, d);
    }
    QList<qsizetype> sheetOffsetAt;
    for (const Sheet &s : m_sheets) {
        QByteArray d;
        R::put32(d, 0); // fixed up below
        R::put16(d, 0); // visible worksheet
        d.append(R::unicodeString(s.name, false));
        sheetOffsetAt.append(globals.size() + 4);
        R::append(globals, R::kBoundSheet, d);
    }
    QList<qsizetype> sstRecordAt;
    for (const R::Record &r : sst) {
        sstRecordAt.append(globals.size());
        R::append(globals, r.type, r.data);
    }
    {
        // The string table's index: where every dsst-th string starts, so
        // that Excel can find strings without reading the whole table.
        const qsizetype perBucket = qMax<qsizetype>(8, (strings.size() + 127) / 128);
        QByteArray d;
        R::put16(d, quint16(perBucket));
        for (qsizetype i = 0; i < starts.size(); i += perBucket) {
            const auto [record, offset] = starts[i];
            R::put32(d, quint32(sstRecordAt[record] + 4 + offset));
            R::put16(d, quint16(4 + offset));
            R::put16(d, 0);
        }
        R::append(globals, R::kExtSst, d);
    }
    R::append(globals, R::kEof, QByteArray());

    QByteArray stream = globals;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        const Sheet &s = m_sheets[i];
        R::set32(stream, sheetOffsetAt[i], quint32(stream.size()));
        R::append(stream, R::kBof, bof(0x0010));
        int lastCol = 0;
        for (const QStringList &row : s.rows)
            lastCol = qMax(lastCol, int(row.size()));
        {
            QByteArray d;
            R::put32(d, 0);
            R::put32(d, quint32(s.rows.size()));
            R::put16(d, 0);
            R::put16(d, quint16(lastCol));
            R::put16(d, 0);
            R::append(stream, R::kDimensions, d);
        }
        for (qsizetype r = 0; r < s.rows.size(); ++r) {
            const QStringList &row = s.rows[r];
            for (qsizetype c = 0; c < row.size(); ++c)
                if (!row[c].isEmpty())
                    R::append(stream, R::kLabelSst,
                              R::labelSst(int(r), int(c), kCellXf, index.value(row[c])));
        }
        {
            QByteArray d;
            R::put16(d, i == 0 ? 0x06B6 : 0x00B6); // grid, headings, zeros; first sheet selected
            R::put16(d, 0);
            R::put16(d, 0);
            R::put32(d, 64); // automatic grid colour
            R::put16(d, 0);
            R::put16(d, 0);
            R::put32(d, 0);
            R::append(stream, 0x023E, d); // WINDOW2
        }
        R::append(stream, R::kEof, QByteArray());
    }
    return stream;
}

QByteArray BiffWorkbook::toBytes() const
{
    if (m_sheets.isEmpty())
        throw Failure(5, QStringLiteral("活頁簿沒有工作表"));
    CompoundFile file;
    // The class id of Excel workbooks, as Excel stamps its own files.
    static const unsigned char excelClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    file.classId = QByteArray(reinterpret_cast<const char *>(excelClassId), 16);
    QByteArray stream = workbookStream();
    // Excel expects the workbook stream outside the small-block area.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    file.setStream(QStringLiteral("Workbook"), stream);
    return file.toBytes();
}

void BiffWorkbook::save(const QString &file) const
{
    writeFileAtomically(file, toBytes());
}

void BiffWorkbook::writeFileAtomically(const QString &file, const QByteArray &bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure(75, QStringLiteral("無法開啟輸出檔:") + file + QStringLiteral(" (") +
                              out.errorString() + QLatin1Char(')'));
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw Failure(61, QStringLiteral("無法寫入輸出檔:") + file + QStringLiteral(" (") +
                              out.errorString() + QLatin1Char(')'));
}

} // namespace hof
