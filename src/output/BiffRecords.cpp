#include "output/BiffRecords.h"

#include "foundation/Failure.h"

#include <QtEndian>

namespace hof {

QList<BiffRecords::Record> BiffRecords::parse(const QByteArray &stream)
{
    QList<Record> records;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        Record r;
        r.offset = at;
        r.type = get16(stream, at);
        const quint16 len = get16(stream, at + 2);
        if (at + 4 + len > stream.size())
            throw Failure(75, QStringLiteral("活頁簿內容不完整"));
        r.data = stream.mid(at + 4, len);
        records.append(r);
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

quint16 BiffRecords::get16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 BiffRecords::get32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

void BiffRecords::set32(QByteArray &data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

void BiffRecords::append(QByteArray &out, quint16 type, const QByteArray &data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

namespace {

bool latin1Only(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void appendChars(QByteArray &out, const QString &text, qsizetype from, qsizetype count, bool wide)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t u = text.at(i).unicode();
        out.append(char(u & 0xFF));
        if (wide)
            out.append(char(u >> 8));
    }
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
    out.append(char(wide ? 1 : 0));
    appendChars(out, text, 0, text.size(), wide);
    return out;
}

void BiffRecords::appendSstStrings(QList<Record> &sst, const QStringList &strings,
                                   QList<std::pair<qsizetype, qsizetype>> *starts)
{
    auto newContinue = [&sst]() -> QByteArray & {
        sst.append(Record{kContinue, QByteArray(), 0});
        return sst.last().data;
    };
    for (const QString &s : strings) {
        const bool wide = !latin1Only(s);
        const int charSize = wide ? 2 : 1;
        // The 3-byte head and the first character are never split.
        if (sst.last().data.size() + 3 + charSize > kMaxData)
            newContinue();
        QByteArray *cur = &sst.last().data;
        if (starts)
            starts->append({sst.size() - 1, cur->size()});
        put16(*cur, quint16(s.size()));
        cur->append(char(wide ? 1 : 0));
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype fit = (kMaxData - cur->size()) / charSize;
            if (fit == 0) {
                // Characters go on in a CONTINUE record that repeats the
                // option byte.
                cur = &newContinue();
                cur->append(char(wide ? 1 : 0));
                fit = (kMaxData - cur->size()) / charSize;
            }
            const qsizetype n = qMin(fit, s.size() - done);
            appendChars(*cur, s, done, n, wide);
            done += n;
        }
    }
}

QByteArray BiffRecords::labelSst(int row, int col, int xf, quint32 index)
{
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(col));
    put16(d, quint16(xf));
    put32(d, index);
    return d;
}

} // namespace hof
