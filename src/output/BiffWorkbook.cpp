#include "output/BiffWorkbook.h"

#include "foundation/Failure.h"
#include "foundation/OutputFile.h"
#include "output/BiffRecords.h"
#include "output/CompoundFile.h"

#include <QBuffer>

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
    Sheet sheet;
    sheet.name = name;
    m_sheets.append(std::move(sheet));
    return int(m_sheets.size() - 1);
}

BiffWorkbook::Sheet &BiffWorkbook::sheetAt(int sheet)
{
    if (sheet < 0 || sheet >= m_sheets.size())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    return m_sheets[sheet];
}

void BiffWorkbook::setCell(int sheet, int row, int col, const QString &text)
{
    Sheet &s = sheetAt(sheet);
    if (row < 0 || row >= kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 65536 列, 無法寫入第 %1 列").arg(row + 1));
    if (col < 0 || col >= kMaxCols)
        throw Failure(9, QStringLiteral("工作表最多 256 欄, 無法寫入第 %1 欄").arg(col + 1));
    if (text.size() > kMaxText)
        throw Failure(9, QStringLiteral("儲存格內容超過 32767 字"));
    if (text.isEmpty() && (size_t(row) >= s.rows.size() || size_t(col) >= s.rows[size_t(row)].size()))
        return;
    if (s.rows.size() <= size_t(row))
        s.rows.resize(size_t(row) + 1);
    std::vector<quint32> &cells = s.rows[size_t(row)];
    if (cells.size() <= size_t(col))
        cells.resize(size_t(col) + 1);
    cells[size_t(col)] = m_texts.add(text);
}

void BiffWorkbook::appendRow(int sheet, const QStringList &cells)
{
    Sheet &s = sheetAt(sheet);
    const int row = int(s.rows.size());
    if (row >= kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 65536 列, 無法寫入第 %1 列").arg(row + 1));
    if (cells.size() > kMaxCols)
        throw Failure(9, QStringLiteral("工作表最多 256 欄, 無法寫入第 %1 欄").arg(cells.size()));
    for (const QString &c : cells)
        if (c.size() > kMaxText)
            throw Failure(9, QStringLiteral("儲存格內容超過 32767 字"));
    std::vector<quint32> numbers;
    numbers.reserve(size_t(cells.size()));
    for (const QString &c : cells)
        numbers.push_back(m_texts.add(c));
    s.rows.push_back(std::move(numbers));
}

void BiffWorkbook::reserveRows(int sheet, int rows, qsizetype cells, qsizetype chars)
{
    Sheet &s = sheetAt(sheet);
    s.rows.reserve(s.rows.size() + size_t(qMax(rows, 0)));
    m_texts.reserve(m_texts.count() + cells, m_texts.bytes().size() + chars);
}

int BiffWorkbook::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? int(m_sheets[sheet].rows.size()) : 0;
}

BiffWorkbook::Table BiffWorkbook::table() const
{
    // The string table holds every text in use once, in the order the cells
    // are read (sheet by sheet, row by row, left to right). Rows written one
    // after the other meet their texts in the pool's own order; only cells
    // written out of order or over each other need a table of places.
    Table t;
    for (const Sheet &s : m_sheets) {
        for (const std::vector<quint32> &row : s.rows) {
            for (quint32 number : row) {
                if (number == 0)
                    continue;
                ++t.references;
                if (t.poolOrder) {
                    if (number <= t.placed)
                        continue;
                    if (number == t.placed + 1) {
                        ++t.placed;
                        continue;
                    }
                    t.poolOrder = false;
                    t.place.assign(size_t(m_texts.count()) + 1, 0);
                    for (quint32 n = 1; n <= t.placed; ++n)
                        t.place[n] = n;
                }
                quint32 &p = t.place[number];
                if (p == 0)
                    p = ++t.placed;
            }
        }
    }
    return t;
}

qsizetype BiffWorkbook::sheetSize(const Sheet &s)
{
    constexpr qsizetype kSheetFrame = 20 + 18 + 22 + 4; // BOF, DIMENSIONS, WINDOW2, EOF
    qsizetype size = kSheetFrame;
    for (const std::vector<quint32> &row : s.rows)
        for (quint32 number : row)
            size += number != 0 ? R::kLabelSstSize : 0;
    return size;
}

QByteArray BiffWorkbook::globals(const Table &t) const
{
    std::vector<quint32> order; // pool number (0-based) by place in the table
    if (!t.poolOrder) {
        order.resize(t.placed);
        for (size_t n = 1; n < t.place.size(); ++n)
            if (t.place[n] != 0)
                order[t.place[n] - 1] = quint32(n - 1);
    }

    QByteArray stream;
    // Sized ahead: the records before the table, the table (its texts,
    // record heads and option bytes repeated where a text goes on) and its
    // index.
    stream.reserve(4096 + 128 * m_sheets.size() + m_texts.bytes().size() + m_texts.bytes().size() / 1024 +
                   64 + 8 * 130);
    R::append(stream, R::kBof, bof(0x0005));
    {
        QByteArray d;
        R::put16(d, 1200); // texts are UTF-16
        R::append(stream, 0x0042, d);
    }
    {
        QByteArray d;
        for (quint16 v : {0x0000, 0x0000, 0x3FCF, 0x2A4E, 0x0038, 0x0000, 0x0000, 0x0001, 0x0258})
            R::put16(d, v);
        R::append(stream, 0x003D, d); // WINDOW1
    }
    // Four fonts: index 4 does not exist in BIFF, so these are 0 to 3.
    for (quint16 weight : {400, 400, 400, 400})
        R::append(stream, 0x0031, font(weight));
    for (int i = 0; i < 15; ++i)
        R::append(stream, 0x00E0, xf(true));
    R::append(stream, 0x00E0, xf(false));
    {
        QByteArray d;
        R::put16(d, 0x8000); // built-in style "Normal" on style record 0
        d.append(char(0));
        d.append(char(0xFF));
        R::append(stream, 0x0293, d);
    }
    QList<qsizetype> sheetOffsetAt;
    for (const Sheet &s : m_sheets) {
        QByteArray d;
        R::put32(d, 0); // fixed up below
        R::put16(d, 0); // visible worksheet
        d.append(R::unicodeString(s.name, false));
        sheetOffsetAt.append(stream.size() + 4);
        R::append(stream, R::kBoundSheet, d);
    }
    {
        QByteArray d;
        R::put32(d, t.references);
        R::put32(d, t.placed);
        QList<qsizetype> recordAt{stream.size()};
        R::append(stream, R::kSst, d);
        const qsizetype perBucket = R::extSstBucket(t.placed);
        QList<std::pair<qsizetype, qsizetype>> bucketStarts;
        for (quint32 i = 0; i < t.placed; ++i) {
            const auto start = R::appendSstString(stream, recordAt, m_texts.at(t.poolOrder ? i : order[i]));
            if (i % perBucket == 0)
                bucketStarts.append(start);
        }
        R::closeSstRecord(stream, recordAt);
        R::append(stream, R::kExtSst, R::extSstOfBuckets(recordAt, bucketStarts, perBucket));
    }
    R::append(stream, R::kEof, QByteArray());
    // The sheets follow the globals one after the other.
    qsizetype at = stream.size();
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        R::set32(stream, sheetOffsetAt[i], quint32(at));
        at += sheetSize(m_sheets[i]);
    }
    return stream;
}

void BiffWorkbook::writeSheet(qsizetype i, const Table &t, QIODevice &out) const
{
    const Sheet &s = m_sheets[i];
    QByteArray chunk;
    R::append(chunk, R::kBof, bof(0x0010));
    size_t lastCol = 0;
    for (const std::vector<quint32> &row : s.rows)
        lastCol = qMax(lastCol, row.size());
    {
        QByteArray d;
        R::put32(d, 0);
        R::put32(d, quint32(s.rows.size()));
        R::put16(d, 0);
        R::put16(d, quint16(lastCol));
        R::put16(d, 0);
        R::append(chunk, R::kDimensions, d);
    }
    // The cell records go out in pieces of about 64 KB.
    constexpr qsizetype kChunk = 64 * 1024;
    chunk.reserve(kChunk + 64);
    char buffer[R::kLabelSstSize];
    for (size_t r = 0; r < s.rows.size(); ++r) {
        const std::vector<quint32> &row = s.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const quint32 number = row[c];
            if (number == 0)
                continue;
            R::putLabelSst(buffer, int(r), int(c), kCellXf, (t.poolOrder ? number : t.place[number]) - 1);
            chunk.append(buffer, R::kLabelSstSize);
            if (chunk.size() >= kChunk) {
                out.write(chunk);
                chunk.resize(0);
            }
        }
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
        R::append(chunk, 0x023E, d); // WINDOW2
    }
    R::append(chunk, R::kEof, QByteArray());
    out.write(chunk);
}

QByteArray BiffWorkbook::workbookStream() const
{
    const Table t = table();
    QByteArray stream = globals(t);
    qsizetype size = stream.size();
    for (const Sheet &s : m_sheets)
        size += sheetSize(s);
    stream.reserve(size);
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    for (qsizetype i = 0; i < m_sheets.size(); ++i)
        writeSheet(i, t, buffer);
    buffer.close();
    return stream;
}

void BiffWorkbook::write(QIODevice &out) const
{
    if (m_sheets.isEmpty())
        throw Failure(5, QStringLiteral("活頁簿沒有工作表"));
    // The class id of Excel workbooks, as Excel stamps its own files.
    static const unsigned char excelClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // The file goes out piece by piece, the stream's size worked out ahead:
    // the compound file's header in front of it names its tables behind it.
    // Only the globals (with the string table) are held whole.
    const Table t = table();
    QByteArray head = globals(t);
    qsizetype streamSize = head.size();
    for (const Sheet &s : m_sheets)
        streamSize += sheetSize(s);
    // Excel expects the workbook stream outside the small-block area.
    const qsizetype padding = qMax<qsizetype>(0, 4096 - streamSize);
    QByteArray header, tail;
    CompoundFile::singleStreamFrame(streamSize + padding, QStringLiteral("Workbook"),
                                    QByteArray(reinterpret_cast<const char *>(excelClassId), 16), header,
                                    tail);
    out.write(header);
    out.write(head);
    head = QByteArray();
    for (qsizetype i = 0; i < m_sheets.size(); ++i)
        writeSheet(i, t, out);
    out.write(QByteArray(padding, '\0'));
    out.write(tail);
}

QByteArray BiffWorkbook::toBytes() const
{
    QByteArray image;
    QBuffer buffer(&image);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    buffer.close();
    return image;
}

void BiffWorkbook::save(const QString &file) const
{
    if (m_sheets.isEmpty())
        throw Failure(5, QStringLiteral("活頁簿沒有工作表"));
    OutputFile out(file);
    bool ok = out.open();
    if (ok) {
        // A failed write sticks to the device; commit() reports it.
        write(*out.device());
        ok = out.commit();
    }
    if (!ok)
        throw Failure(75, out.errorString());
}

} // namespace hof
