#include "output/BiffWorkbook.h"

#include "foundation/Failure.h"
#include "foundation/OutputFile.h"
#include "output/BiffRecords.h"
#include "output/CompoundFile.h"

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

int BiffWorkbook::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? int(m_sheets[sheet].rows.size()) : 0;
}

QByteArray BiffWorkbook::workbookStream() const
{
    QByteArray stream;
    appendStream(stream);
    return stream;
}

void BiffWorkbook::appendStream(QByteArray &stream) const
{
    const qsizetype base = stream.size();
    // The string table holds every text in use once, in the order the cells
    // are read (sheet by sheet, row by row, left to right). Rows written one
    // after the other meet their texts in the pool's own order; only cells
    // written out of order or over each other need a table of places.
    quint32 references = 0;
    quint32 placed = 0;
    bool poolOrder = true;
    std::vector<quint32> place; // 1 + place in the table, by 1 + pool number
    for (const Sheet &s : m_sheets) {
        for (const std::vector<quint32> &row : s.rows) {
            for (quint32 number : row) {
                if (number == 0)
                    continue;
                ++references;
                if (poolOrder) {
                    if (number <= placed)
                        continue;
                    if (number == placed + 1) {
                        ++placed;
                        continue;
                    }
                    poolOrder = false;
                    place.assign(size_t(m_texts.count()) + 1, 0);
                    for (quint32 n = 1; n <= placed; ++n)
                        place[n] = n;
                }
                quint32 &p = place[number];
                if (p == 0)
                    p = ++placed;
            }
        }
    }
    std::vector<quint32> order; // pool number (0-based) by place in the table
    if (!poolOrder) {
        order.resize(placed);
        for (size_t n = 1; n < place.size(); ++n)
            if (place[n] != 0)
                order[place[n] - 1] = quint32(n - 1);
    }
    const auto indexOf = [&](quint32 number) { return (poolOrder ? number : place[number]) - 1; };

    // The whole stream is sized ahead: the globals, the table (its texts,
    // record heads and option bytes repeated where a text goes on), its
    // index, the sheets' cell records, and room for the compound file's
    // tables behind it (a 4-byte entry per 512 bytes, the directory, the
    // header).
    constexpr qsizetype kSheetFrame = 20 + 18 + 22 + 4; // BOF, DIMENSIONS, WINDOW2, EOF
    qsizetype size = 4096 + 128 * m_sheets.size();
    size += m_texts.bytes().size() + m_texts.bytes().size() / 1024 + 64;
    size += 8 + 8 * 130;
    for (const Sheet &s : m_sheets) {
        size += kSheetFrame;
        for (const std::vector<quint32> &row : s.rows)
            for (quint32 number : row)
                size += number != 0 ? R::kLabelSstSize : 0;
    }
    stream.reserve(base + qMax<qsizetype>(size, 4096) + size / 64 + 8192);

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
        R::put32(d, references);
        R::put32(d, placed);
        QList<qsizetype> recordAt{stream.size()};
        R::append(stream, R::kSst, d);
        const qsizetype perBucket = R::extSstBucket(placed);
        QList<std::pair<qsizetype, qsizetype>> bucketStarts;
        for (quint32 i = 0; i < placed; ++i) {
            const auto start = R::appendSstString(stream, recordAt, m_texts.at(poolOrder ? i : order[i]));
            if (i % perBucket == 0)
                bucketStarts.append(start);
        }
        R::closeSstRecord(stream, recordAt);
        for (qsizetype &at : recordAt)
            at -= base;
        R::append(stream, R::kExtSst, R::extSstOfBuckets(recordAt, bucketStarts, perBucket));
    }
    R::append(stream, R::kEof, QByteArray());

    // The sheets: their cell records are written straight into the stream.
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        const Sheet &s = m_sheets[i];
        R::set32(stream, sheetOffsetAt[i], quint32(stream.size() - base));
        R::append(stream, R::kBof, bof(0x0010));
        size_t lastCol = 0;
        qsizetype cells = 0;
        for (const std::vector<quint32> &row : s.rows) {
            lastCol = qMax(lastCol, row.size());
            for (quint32 number : row)
                cells += number != 0 ? 1 : 0;
        }
        {
            QByteArray d;
            R::put32(d, 0);
            R::put32(d, quint32(s.rows.size()));
            R::put16(d, 0);
            R::put16(d, quint16(lastCol));
            R::put16(d, 0);
            R::append(stream, R::kDimensions, d);
        }
        qsizetype at = stream.size();
        stream.resize(at + cells * R::kLabelSstSize);
        char *to = stream.data() + at;
        for (size_t r = 0; r < s.rows.size(); ++r) {
            const std::vector<quint32> &row = s.rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                if (row[c] == 0)
                    continue;
                R::putLabelSst(to, int(r), int(c), kCellXf, indexOf(row[c]));
                to += R::kLabelSstSize;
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
            R::append(stream, 0x023E, d); // WINDOW2
        }
        R::append(stream, R::kEof, QByteArray());
    }
}

QByteArray BiffWorkbook::toBytes() const
{
    if (m_sheets.isEmpty())
        throw Failure(5, QStringLiteral("活頁簿沒有工作表"));
    // The class id of Excel workbooks, as Excel stamps its own files.
    static const unsigned char excelClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // The file is built around the stream in one buffer.
    QByteArray image(CompoundFile::kHeaderSize, '\0');
    appendStream(image);
    // Excel expects the workbook stream outside the small-block area.
    const qsizetype streamSize = image.size() - CompoundFile::kHeaderSize;
    if (streamSize < 4096)
        image.append(4096 - streamSize, '\0');
    CompoundFile::finishSingleStream(image, QStringLiteral("Workbook"),
                                     QByteArray(reinterpret_cast<const char *>(excelClassId), 16));
    return image;
}

void BiffWorkbook::save(const QString &file) const
{
    QString error;
    if (!writeOutputFile(file, toBytes(), &error))
        throw Failure(75, error);
}

} // namespace hof
