#include "output/BiffSheetAppender.h"

#include "foundation/Failure.h"
#include "output/BiffRecords.h"
#include "output/BiffWorkbook.h"

#include <QHash>
#include <QMap>

#include <vector>

namespace hof {

namespace {

using R = BiffRecords;

// Records that place something in a cell; each starts with its row number.
bool isCellRecord(quint16 type)
{
    switch (type) {
    case 0x0006: // FORMULA
    case 0x00BD: // MULRK
    case 0x00BE: // MULBLANK
    case 0x00D6: // RSTRING
    case 0x00FD: // LABELSST
    case 0x0201: // BLANK
    case 0x0203: // NUMBER
    case 0x0204: // LABEL
    case 0x0205: // BOOLERR
    case 0x027E: // RK
        return true;
    default:
        return false;
    }
}

QString boundSheetName(const QByteArray &d)
{
    if (d.size() < 8)
        return QString();
    const int cch = quint8(d[6]);
    const bool wide = quint8(d[7]) & 1;
    QString name;
    for (int i = 0; i < cch; ++i) {
        const qsizetype at = 8 + i * (wide ? 2 : 1);
        if (at + (wide ? 1 : 0) >= d.size())
            break;
        name.append(QChar(wide ? R::get16(d, at) : char16_t(quint8(d[at]))));
    }
    return name;
}

struct Parsed
{
    QList<R::Record> records;
    qsizetype globalsEnd = 0;               // index after the globals' EOF
    QList<qsizetype> boundSheets;           // record indexes
    QMap<qint64, qsizetype> recordAtOffset; // stream offset -> record index
};

Parsed parseWorkbook(const QByteArray &workbook)
{
    Parsed p;
    p.records = R::parse(workbook);
    if (p.records.isEmpty() || p.records[0].type != R::kBof || p.records[0].data.size() < 4 ||
        R::get16(p.records[0].data, 0) != 0x0600)
        throw Failure(75, QStringLiteral("不是 Excel 97-2003 活頁簿"));
    for (qsizetype i = 0; i < p.records.size(); ++i) {
        const R::Record &r = p.records[i];
        p.recordAtOffset.insert(r.offset, i);
        if (p.globalsEnd == 0) {
            if (r.type == R::kFilePass)
                throw Failure(75, QStringLiteral("活頁簿有密碼保護, 無法寫入"));
            if (r.type == R::kBoundSheet) {
                if (r.data.size() < 8)
                    throw Failure(75, QStringLiteral("活頁簿內容不完整"));
                p.boundSheets.append(i);
            }
            if (r.type == R::kEof)
                p.globalsEnd = i + 1;
        }
    }
    if (p.globalsEnd == 0)
        throw Failure(75, QStringLiteral("活頁簿內容不完整"));
    // Every sheet the workbook lists must start where it says.
    for (qsizetype bs : p.boundSheets) {
        const qsizetype at = p.recordAtOffset.value(R::get32(p.records[bs].data, 0), -1);
        if (at < 0 || p.records[at].type != R::kBof)
            throw Failure(75, QStringLiteral("活頁簿內容不完整: 工作表 %1 的位置不對")
                                  .arg(boundSheetName(p.records[bs].data)));
    }
    return p;
}

// Record range [first, last] of the named worksheet's substream.
std::pair<qsizetype, qsizetype> findSheet(const Parsed &p, const QString &sheetName)
{
    qsizetype found = -1;
    for (qsizetype bs : p.boundSheets) {
        if (boundSheetName(p.records[bs].data).compare(sheetName, Qt::CaseInsensitive) == 0) {
            found = bs;
            break;
        }
    }
    if (found < 0)
        throw Failure(3265, QStringLiteral("活頁簿中找不到工作表 ") + sheetName);
    const qint64 pos = R::get32(p.records[found].data, 0);
    const qsizetype first = p.recordAtOffset.value(pos, -1);
    if (first < 0 || p.records[first].type != R::kBof)
        throw Failure(75, QStringLiteral("活頁簿內容不完整"));
    // Substreams nest (charts inside sheets), so count BOF and EOF.
    int depth = 0;
    for (qsizetype i = first; i < p.records.size(); ++i) {
        if (p.records[i].type == R::kBof)
            ++depth;
        else if (p.records[i].type == R::kEof && --depth == 0)
            return {first, i};
    }
    throw Failure(75, QStringLiteral("活頁簿內容不完整"));
}

int lastUsedRow(const Parsed &p, qsizetype first, qsizetype last)
{
    int used = 0;
    int depth = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const R::Record &r = p.records[i];
        if (r.type == R::kBof)
            ++depth;
        else if (r.type == R::kEof)
            --depth;
        else if (depth == 1 && isCellRecord(r.type) && r.data.size() >= 2)
            used = qMax(used, int(R::get16(r.data, 0)) + 1);
    }
    return used;
}

} // namespace

int BiffSheetAppender::usedRows(const QByteArray &workbook, const QString &sheetName)
{
    const Parsed p = parseWorkbook(workbook);
    const auto [first, last] = findSheet(p, sheetName);
    return lastUsedRow(p, first, last);
}

QByteArray BiffSheetAppender::appendRows(const QByteArray &workbook, const QString &sheetName,
                                         const QList<QStringList> &rows)
{
    const Parsed p = parseWorkbook(workbook);
    const auto [sheetFirst, sheetLast] = findSheet(p, sheetName);
    const int firstNewRow = lastUsedRow(p, sheetFirst, sheetLast);
    if (firstNewRow + rows.size() > BiffWorkbook::kMaxRows)
        throw Failure(9, QStringLiteral("工作表最多 65536 列, 無法再加入 %1 列").arg(rows.size()));
    int newCols = 0;
    for (const QStringList &row : rows) {
        if (row.size() > BiffWorkbook::kMaxCols)
            throw Failure(9, QStringLiteral("工作表最多 256 欄, 無法寫入第 %1 欄").arg(row.size()));
        newCols = qMax(newCols, int(row.size()));
        for (const QString &text : row)
            if (text.size() > BiffWorkbook::kMaxText)
                throw Failure(9, QStringLiteral("儲存格內容超過 32767 字"));
    }

    // The shared string table: the template's strings stay where they are,
    // new ones follow; its index (EXTSST) is made anew for the grown table.
    qsizetype sstFirst = -1, sstLast = -1;
    for (qsizetype i = 0; i < p.globalsEnd; ++i) {
        if (p.records[i].type == R::kSst) {
            sstFirst = sstLast = i;
            while (sstLast + 1 < p.globalsEnd && p.records[sstLast + 1].type == R::kContinue)
                ++sstLast;
            break;
        }
    }
    QList<R::Record> sst;
    if (sstFirst >= 0) {
        sst = p.records.mid(sstFirst, sstLast - sstFirst + 1);
        if (sst[0].data.size() < 8)
            throw Failure(75, QStringLiteral("活頁簿內容不完整"));
    } else {
        sst.append(R::Record{R::kSst, QByteArray(8, '\0'), 0});
    }
    QList<std::pair<qsizetype, qsizetype>> starts;
    if (sstFirst >= 0)
        starts = R::sstStarts(sst);
    quint32 total = R::get32(sst[0].data, 0);
    const quint32 unique = R::get32(sst[0].data, 4);
    QStringList added;
    QHash<QString, quint32> index; // text -> 1 + its place among the new ones
    qsizetype cellCount = 0;
    for (const QStringList &row : rows)
        for (const QString &text : row)
            cellCount += text.isEmpty() ? 0 : 1;
    QByteArray cells(cellCount * R::kLabelSstSize, Qt::Uninitialized);
    char *cellTo = cells.data();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            if (text.isEmpty())
                continue;
            quint32 &number = index[text];
            if (number == 0) {
                added.append(text);
                number = quint32(added.size());
            }
            ++total;
            R::putLabelSst(cellTo, firstNewRow + int(r), int(c), BiffWorkbook::kCellXf, unique + number - 1);
            cellTo += R::kLabelSstSize;
        }
    }
    R::set32(sst[0].data, 0, total);
    R::set32(sst[0].data, 4, unique + quint32(added.size()));

    // Globals: as they were, with the grown string table and its new index
    // in place of the old ones (or before the EOF when there were none).
    QByteArray out;
    out.reserve(workbook.size() + cells.size() + 64LL * 1024);
    QList<std::pair<qsizetype, qint64>> sheetOffsetFixups; // position in out, old offset
    auto writeSst = [&] {
        QList<qsizetype> recordAt;
        for (const R::Record &r : sst) {
            recordAt.append(out.size());
            R::append(out, r.type, r.data);
        }
        R::appendSstStrings(out, recordAt, added, &starts);
        R::append(out, R::kExtSst, R::extSst(recordAt, starts));
    };
    for (qsizetype i = 0; i < p.globalsEnd; ++i) {
        const R::Record &r = p.records[i];
        if (i == sstFirst)
            writeSst();
        if (sstFirst >= 0 && i >= sstFirst && i <= sstLast)
            continue;
        if (r.type == R::kExtSst)
            continue;
        if (r.type == R::kEof && sstFirst < 0)
            writeSst();
        if (r.type == R::kBoundSheet)
            sheetOffsetFixups.append({out.size() + 4, qint64(R::get32(r.data, 0))});
        R::append(out, r.type, r.data);
    }

    // Where the sheet's own records (not those of a chart inside it) hold
    // the size record and where its cell table ends: the new cells follow
    // the last cell, row or row-block record, before the view settings.
    qsizetype dimensionsAt = -1;
    qsizetype tableEnd = -1;
    {
        int depth = 0;
        for (qsizetype i = sheetFirst; i <= sheetLast; ++i) {
            const quint16 t = p.records[i].type;
            if (t == R::kBof) {
                ++depth;
            } else if (t == R::kEof) {
                --depth;
            } else if (depth == 1) {
                if (t == R::kDimensions && dimensionsAt < 0)
                    dimensionsAt = i;
                if (isCellRecord(t) || t == 0x0208 /* ROW */ || t == R::kDbCell || t == R::kDimensions)
                    tableEnd = i;
            }
        }
    }
    auto writeCells = [&] { out.append(cells); };

    // The substreams in their order; remember where each record moved. The
    // appended sheet's row block index (INDEX, DBCELL) would leave the new
    // rows out; readers do without it, so it is dropped rather than kept
    // wrong.
    QHash<qint64, qint64> moved; // old offset -> new offset
    std::vector<bool> dropped(size_t(p.records.size()), false);
    {
        int depth = 0;
        for (qsizetype i = sheetFirst; i <= sheetLast; ++i) {
            const quint16 t = p.records[i].type;
            if (t == R::kBof)
                ++depth;
            else if (t == R::kEof)
                --depth;
            else if (depth == 1 && (t == R::kIndex || t == R::kDbCell))
                dropped[size_t(i)] = true;
        }
    }
    qsizetype lastEof = p.records.size() - 1;
    while (lastEof > 0 && p.records[lastEof].type != R::kEof)
        --lastEof;
    for (qsizetype i = p.globalsEnd; i < p.records.size(); ++i) {
        const R::Record &r = p.records[i];
        // Zero padding behind the last substream is not carried along: the
        // caller pads the new stream as needed.
        if (i > lastEof && r.type == 0 && r.data.isEmpty())
            continue;
        moved.insert(r.offset, out.size());
        if (i == sheetLast && tableEnd < 0)
            writeCells();
        if (dropped[size_t(i)]) {
            // Nothing of it is written.
        } else if (i == dimensionsAt && r.data.size() >= 14) {
            QByteArray d = r.data;
            const int rwMac = qMax(int(R::get32(d, 4)), firstNewRow + int(rows.size()));
            const int colMac = qMax(int(R::get16(d, 10)), newCols);
            R::set32(d, 4, quint32(rwMac));
            d[10] = char(colMac & 0xFF);
            d[11] = char(colMac >> 8);
            R::append(out, r.type, d);
        } else {
            R::append(out, r.type, r.data);
        }
        if (i == tableEnd)
            writeCells();
    }
    for (const auto &[at, oldOffset] : sheetOffsetFixups) {
        if (!moved.contains(oldOffset))
            throw Failure(75, QStringLiteral("活頁簿內容不完整"));
        R::set32(out, at, quint32(moved.value(oldOffset)));
    }
    // Row block indexes hold stream positions too: they follow their sheet
    // (the new cells come after every row block of the sheet).
    qsizetype at = 0;
    for (const R::Record &r : R::parse(out)) {
        if (r.type == R::kIndex && r.data.size() >= 16) {
            auto shift = [&](qsizetype field) {
                const qint64 old = R::get32(r.data, field);
                if (moved.contains(old))
                    R::set32(out, at + 4 + field, quint32(moved.value(old)));
            };
            shift(12);
            for (qsizetype f = 16; f + 4 <= r.data.size(); f += 4)
                shift(f);
        }
        at += 4 + r.data.size();
    }
    return out;
}

} // namespace hof
