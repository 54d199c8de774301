#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace hof {

// The record layer of Excel's BIFF8 format: records are a 16-bit type, a
// 16-bit length and at most 8224 bytes of data; longer contents go on in
// CONTINUE records.
class BiffRecords
{
public:
    struct Record
    {
        quint16 type = 0;
        QByteArray data;
        qint64 offset = 0; // position in the stream it was read from
    };

    static constexpr quint16 kBof = 0x0809;
    static constexpr quint16 kEof = 0x000A;
    static constexpr quint16 kContinue = 0x003C;
    static constexpr quint16 kBoundSheet = 0x0085;
    static constexpr quint16 kSst = 0x00FC;
    static constexpr quint16 kExtSst = 0x00FF;
    static constexpr quint16 kDimensions = 0x0200;
    static constexpr quint16 kLabelSst = 0x00FD;
    static constexpr quint16 kIndex = 0x020B;
    static constexpr quint16 kDbCell = 0x00D7;
    static constexpr quint16 kFilePass = 0x002F;
    static constexpr int kMaxData = 8224;

    // Splits a stream into records. Throws Failure on a truncated record.
    static QList<Record> parse(const QByteArray &stream);

    static void append(QByteArray &out, quint16 type, const QByteArray &data);
    static void put16(QByteArray &out, quint16 value);
    static void put32(QByteArray &out, quint32 value);
    static quint16 get16(const QByteArray &data, qsizetype at);
    static quint16 get16(const char *at);
    static quint32 get32(const QByteArray &data, qsizetype at);
    static void set32(QByteArray &data, qsizetype at, quint32 value);

    // A BIFF8 unicode string: length (8 or 16 bits), option byte, characters
    // as Latin-1 bytes when every character allows it, UTF-16LE otherwise.
    static QByteArray unicodeString(const QString &text, bool longLength);

    // Appends strings to a shared string table written into out, whose
    // records (SST, then CONTINUE) start at the stream positions recordAt;
    // the last of them runs to the end of out and is filled first. Longer
    // strings go on in new CONTINUE records, characters split the way Excel
    // splits them, and every record's length is set. The header counts are
    // left to the caller. With starts, each string's record index and offset
    // in the record's data are appended there (for the table's index,
    // EXTSST).
    static void appendSstStrings(QByteArray &out, QList<qsizetype> &recordAt, const QStringList &strings,
                                 QList<std::pair<qsizetype, qsizetype>> *starts = nullptr);

    // Appends one string, given as the string table holds it (character
    // count, option byte, characters; see BiffTextPool), split over CONTINUE
    // records as appendSstStrings does, and returns where it starts (record
    // index, offset in the record's data). The record being filled is left
    // open: closeSstRecord sets its length once the last string is in.
    static std::pair<qsizetype, qsizetype> appendSstString(QByteArray &out, QList<qsizetype> &recordAt,
                                                           const char *encoded);
    static void closeSstRecord(QByteArray &out, const QList<qsizetype> &recordAt);

    // Where each string of an existing shared string table starts (record
    // index, offset in the record's data), the table's header count of
    // unique strings long. Throws Failure on a table that does not hold
    // them.
    static QList<std::pair<qsizetype, qsizetype>> sstStarts(const QList<Record> &sst);
    // The string table's index (EXTSST data): where every n-th string
    // starts, so that Excel can find strings without reading the whole
    // table. recordAt holds the stream position of each SST and CONTINUE
    // record.
    static QByteArray extSst(const QList<qsizetype> &recordAt,
                             const QList<std::pair<qsizetype, qsizetype>> &starts);

    // How many strings one entry of the table's index stands for, for a
    // table of `strings` strings.
    static qsizetype extSstBucket(qsizetype strings);
    // The index from the starts of the strings it points at, every
    // perBucket-th string of the table.
    static QByteArray extSstOfBuckets(const QList<qsizetype> &recordAt,
                                      const QList<std::pair<qsizetype, qsizetype>> &bucketStarts,
                                      qsizetype perBucket);

    // A text cell pointing into the shared string table: the whole record,
    // kLabelSstSize bytes, written at to.
    static constexpr int kLabelSstSize = 14;
    static void putLabelSst(char *to, int row, int col, int xf, quint32 index);
};

} // namespace hof
