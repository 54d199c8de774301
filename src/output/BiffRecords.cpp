/*
 * Reads and writes BIFF8 record streams. parse splits a byte stream into type/length/data records,
 * and the put/get/set helpers move little-endian integers. The SST helpers lay a shared string
 * table out over an SST record followed by CONTINUE records of at most kMaxData bytes each.
 * appendSstStrings encodes each string and passes it to appendSstString, which records every
 * record's stream position in recordAt and opens CONTINUE records as needed; closeSstRecord then
 * patches the open record's length. sstStarts walks an existing table to find each string's start,
 * extSst turns such starts into the EXTSST index, and putLabelSst writes a cell that refers to a
 * table entry.
 */
#include "output/BiffRecords.h"

#include "foundation/Failure.h"

#include <QtEndian>

namespace hof {

QList<BiffRecords::Record> BiffRecords::parse(const QByteArray &stream)
{
    QList<Record> records;
    qsizetype at = 0;
    // One to three trailing bytes too short for a header end the loop without a record.
    while (at + 4 <= stream.size()) {
        Record r;
        r.offset = at;
        r.type = get16(stream, at);
        const quint16 len = get16(stream, at + 2);
        // A declared length running past the stream's end raises Failure 75.
        if (at + 4 + len > stream.size())
            throw Failure(75, QStringLiteral("活頁簿內容不完整"));
        r.data = stream.mid(at + 4, len);
        records.append(r);
        // Example: a record at 0 with 10 data bytes puts the next header at 14.
        at += 4 + len;
    }
    return records;
}

void BiffRecords::put16(QByteArray &out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}

void BiffRecords::put32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

quint16 BiffRecords::get16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}

quint16 BiffRecords::get16(const QByteArray &data, qsizetype at)
{
    // No bounds check: callers must hold at + 2 <= data.size().
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 BiffRecords::get32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

void BiffRecords::set32(QByteArray &data, qsizetype at, quint32 value)
{
    // Overwrites in place; data must already hold at + 4 bytes.
    qToLittleEndian(value, data.data() + at);
}

void BiffRecords::append(QByteArray &out, quint16 type, const QByteArray &data)
{
    put16(out, type);
    // The length field is 16 bits, so data must stay within kMaxData.
    put16(out, quint16(data.size()));
    out.append(data);
}

namespace {

bool latin1Only(const QString &text)
{
    // True only when every UTF-16 code unit is 0xFF or less.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void appendChars(QByteArray &out, const QString &text, qsizetype from, qsizetype count, bool wide)
{
    const qsizetype at = out.size();
    out.resize(at + count * (wide ? 2 : 1));
    char *to = out.data() + at;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData()) + from;
    if (wide) {
        // Code units are copied as little-endian 16-bit values.
        qToLittleEndian<quint16>(chars, count, to);
        return;
    }
    for (qsizetype i = 0; i < count; ++i)
        to[i] = char(chars[i]);
}

} // namespace

QByteArray BiffRecords::unicodeString(const QString &text, bool longLength)
{
    QByteArray out;
    if (longLength)
        put16(out, quint16(text.size()));
    else
        out.append(char(quint8(text.size())));
    const bool wide = !latin1Only(text);
    // Option byte bit 0 marks UTF-16 characters.
    out.append(char(wide ? 1 : 0));
    appendChars(out, text, 0, text.size(), wide);
    return out;
}

std::pair<qsizetype, qsizetype> BiffRecords::appendSstString(QByteArray &out, QList<qsizetype> &recordAt,
                                                             const char *encoded)
{
    // Size of the record being filled: from behind its header to the end.
    const auto used = [&] { return out.size() - recordAt.last() - 4; };
    // encoded holds the count at byte 0 and the option byte at byte 2.
    const qsizetype chars = get16(encoded);
    const bool wide = encoded[2] & 1;
    const int charSize = wide ? 2 : 1;
    const char *text = encoded + 3;
    // Most strings fit whole in the record being filled.
    if (chars > 0 && used() + 3 + charSize * chars <= kMaxData) {
        const std::pair<qsizetype, qsizetype> start{recordAt.size() - 1, used()};
        out.append(encoded, 3 + charSize * chars);
        return start;
    }
    const auto unitAt = [&](qsizetype i) { return wide ? get16(text + 2 * i) : quint16(quint8(text[i])); };
    const auto highAt = [&](qsizetype i) { return QChar::isHighSurrogate(unitAt(i)); };
    const auto lowAt = [&](qsizetype i) { return QChar::isLowSurrogate(unitAt(i)); };
    // Fixes the current record's length, then opens a CONTINUE header whose length is patched
    // later.
    const auto newContinue = [&] {
        closeSstRecord(out, recordAt);
        recordAt.append(out.size());
        put16(out, kContinue);
        put16(out, 0);
    };
    // The 3-byte head and the first character (both halves of a surrogate
    // pair) are never split.
    const int firstChar = chars > 1 && highAt(0) && lowAt(1) ? 2 : 1;
    // If the head and first character do not fit, the string starts in a new record.
    if (used() + 3 + charSize * firstChar > kMaxData)
        newContinue();
    // Taken after any new record, so start points at the string's head.
    const std::pair<qsizetype, qsizetype> start{recordAt.size() - 1, used()};
    out.append(encoded, 3);
    qsizetype done = 0;
    while (done < chars) {
        // Example: used 8200, wide: (8224 - 8200) / 2 = 12 characters fit.
        qsizetype fit = (kMaxData - used()) / charSize;
        if (fit == 0) {
            // Characters go on in a CONTINUE record that repeats the option
            // byte.
            newContinue();
            out.append(char(wide ? 1 : 0));
            // After the option byte used() is 1, so 8223 narrow or 4111 wide characters fit.
            fit = (kMaxData - used()) / charSize;
        }
        qsizetype n = qMin(fit, chars - done);
        // A record ends between characters, never inside a surrogate pair:
        // readers decode each record's part on its own.
        if (done + n < chars && highAt(done + n - 1) && lowAt(done + n))
            --n;
        // Only one slot was left and it would split a pair, so a fresh record is opened and the
        // loop retries.
        if (n == 0) {
            newContinue();
            out.append(char(wide ? 1 : 0));
            continue;
        }
        out.append(text + done * charSize, n * charSize);
        done += n;
    }
    return start;
}

void BiffRecords::closeSstRecord(QByteArray &out, const QList<qsizetype> &recordAt)
{
    // The length field sits 2 bytes into the header and counts everything after the 4-byte header.
    qToLittleEndian(quint16(out.size() - recordAt.last() - 4), out.data() + recordAt.last() + 2);
}

void BiffRecords::appendSstStrings(QByteArray &out, QList<qsizetype> &recordAt, const QStringList &strings,
                                   QList<std::pair<qsizetype, qsizetype>> *starts)
{
    QByteArray encoded;
    for (const QString &s : strings) {
        const bool wide = !latin1Only(s);
        // One buffer is reused for every string.
        encoded.resize(0);
        put16(encoded, quint16(s.size()));
        encoded.append(char(wide ? 1 : 0));
        appendChars(encoded, s, 0, s.size(), wide);
        const std::pair<qsizetype, qsizetype> start = appendSstString(out, recordAt, encoded.constData());
        if (starts)
            starts->append(start);
    }
    // Only the last record is closed here; newContinue closed the earlier ones.
    closeSstRecord(out, recordAt);
}

QList<std::pair<qsizetype, qsizetype>> BiffRecords::sstStarts(const QList<Record> &sst)
{
    const auto broken = [] { return Failure(75, QStringLiteral("活頁簿的字串表不完整")); };
    QList<std::pair<qsizetype, qsizetype>> starts;
    // SST data holds the total count at 0 and the unique count at 4; strings start at 8.
    if (sst.isEmpty() || sst[0].data.size() < 8)
        throw broken();
    const quint32 unique = get32(sst[0].data, 4);
    qsizetype ri = 0;
    qsizetype off = 8;
    // Moves to the next record when the current one is used up.
    const auto nextIfDone = [&] {
        while (off >= sst[ri].data.size()) {
            if (++ri >= sst.size())
                throw broken();
            off = 0;
        }
    };
    for (quint32 i = 0; i < unique; ++i) {
        nextIfDone();
        const QByteArray *data = &sst[ri].data;
        if (off + 3 > data->size())
            throw broken();
        starts.append({ri, off});
        qsizetype chars = get16(*data, off);
        const quint8 flags = quint8(data->at(off + 2));
        off += 3;
        bool wide = flags & 1;
        qsizetype extra = 0;
        // Bit 8 adds a 2-byte run count with 4 bytes per run; bit 4 adds a 4-byte phonetic size.
        if (flags & 8) {
            if (off + 2 > data->size())
                throw broken();
            extra += 4 * qsizetype(get16(*data, off));
            off += 2;
        }
        if (flags & 4) {
            if (off + 4 > data->size())
                throw broken();
            extra += qsizetype(get32(*data, off));
            off += 4;
        }
        while (chars > 0) {
            if (off >= data->size()) {
                // Characters go on after the option byte of a CONTINUE.
                if (++ri >= sst.size() || sst[ri].data.isEmpty())
                    throw broken();
                data = &sst[ri].data;
                // Every continuation's option byte may switch between narrow and wide.
                wide = data->at(0) & 1;
                off = 1;
            }
            const int size = wide ? 2 : 1;
            const qsizetype fit = qMin(chars, (data->size() - off) / size);
            // Bytes remain but fewer than one character, so the table is broken.
            if (fit == 0)
                throw broken();
            off += fit * size;
            chars -= fit;
        }
        // Formatting runs and phonetic data carry no option bytes.
        while (extra > 0) {
            // Example: 8 extra bytes with 3 left here: 3 are skipped in this record, 5 in the
            // next.
            nextIfDone();
            const qsizetype n = qMin(extra, sst[ri].data.size() - off);
            off += n;
            extra -= n;
        }
    }
    return starts;
}

QByteArray BiffRecords::extSst(const QList<qsizetype> &recordAt,
                               const QList<std::pair<qsizetype, qsizetype>> &starts)
{
    // Example: 5000 strings give (5000 + 127) / 128 = 40 per bucket; 300 strings give the minimum
    // of 8.
    const qsizetype perBucket = extSstBucket(starts.size());
    QList<std::pair<qsizetype, qsizetype>> bucketStarts;
    for (qsizetype i = 0; i < starts.size(); i += perBucket)
        bucketStarts.append(starts[i]);
    return extSstOfBuckets(recordAt, bucketStarts, perBucket);
}

qsizetype BiffRecords::extSstBucket(qsizetype strings)
{
    return qMax<qsizetype>(8, (strings + 127) / 128);
}

QByteArray BiffRecords::extSstOfBuckets(const QList<qsizetype> &recordAt,
                                        const QList<std::pair<qsizetype, qsizetype>> &bucketStarts,
                                        qsizetype perBucket)
{
    QByteArray d;
    put16(d, quint16(perBucket));
    for (const auto &[record, offset] : bucketStarts) {
        // Absolute stream position: the record's start, its 4-byte header, then the offset; the
        // next field is the position within the record, header included, and the last is written
        // as 0.
        put32(d, quint32(recordAt[record] + 4 + offset));
        put16(d, quint16(4 + offset));
        put16(d, 0);
    }
    return d;
}

void BiffRecords::putLabelSst(char *to, int row, int col, int xf, quint32 index)
{
    // Type, data length 10, then row, column and XF, each cut to 16 bits, and the 32-bit table
    // index.
    qToLittleEndian(kLabelSst, to);
    qToLittleEndian(quint16(kLabelSstSize - 4), to + 2);
    qToLittleEndian(quint16(row), to + 4);
    qToLittleEndian(quint16(col), to + 6);
    qToLittleEndian(quint16(xf), to + 8);
    qToLittleEndian(index, to + 10);
}

} // namespace hof
