/*
 * Builds the damage tables for the shared Access test file and applies one damage to an in-memory
 * copy of it. targetedJetDamages lists byte changes at fixed offsets, and jetFileCuts lists
 * truncations. damagedJetFile reads the whole file, then either cuts it or checks the original
 * bytes and swaps them in place, so the file on disk is never written.
 */
#include "JetDamage.h"

#include <QFile>

namespace hof::test {

namespace {

// Little-endian, lowest byte first: le32(0x01020304) gives the bytes 04 03 02 01.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray b;
    for (const unsigned char c : list)
        b.append(char(c));
    return b;
}

} // namespace

QList<JetDamage> targetedJetDamages()
{
    // Offsets into jet4-datetest.mdb: page 17 holds small property blobs
    // inline (names chunk at 71049, property block at 71075, its first entry
    // at 71087); page 36 holds a long one (names chunk at 148496, property
    // block at 149728, its first entry at 149740).
    const QString walk = QStringLiteral("endless walk");
    const QString grows = QStringLiteral("memory grows without end");
    const QString warns = QStringLiteral("endless warnings");
    return {
        {QStringLiteral("names chunk of length 0"), 71049, le32(26), le32(0), walk},
        {QStringLiteral("property block of length 0"), 71075, le32(22), le32(0), grows},
        {QStringLiteral("unknown chunk type of length 0"), 71075, le32(22) + bytes({0x00, 0x00}),
         le32(0) + bytes({0x77, 0x77}), warns},
        {QStringLiteral("entry of data type 0 and length 0"), 71087, bytes({0x0A, 0x00, 0x01, 0x0A}),
         bytes({0x00, 0x00, 0x01, 0x00}), warns},
        {QStringLiteral("long blob: names chunk of length 0"), 148496, le32(1232), le32(0), walk},
        {QStringLiteral("long blob: property block of length 0"), 149728, le32(626), le32(0), grows},
        {QStringLiteral("long blob: entry of length 0"), 149740, bytes({0x09, 0x00}), bytes({0x00, 0x00}),
         grows},
    };
}

// The loop steps 13288 bytes from 0, giving cuts at 0, 13288, ... 265760: 21 cuts after the
// targeted one, with no effect recorded. The cut at 0 leaves an empty file.
QList<JetDamage> jetFileCuts()
{
    QList<JetDamage> cuts;
    // Inside page 36, in the long property blob.
    cuts.append(
        {QStringLiteral("cut at 149504"), 149504, {}, {}, QStringLiteral("memory grows without end")});
    for (qsizetype at = 0; at < 274432; at += 12288 + 1000)
        cuts.append({QStringLiteral("cut at %1").arg(at), at, {}, {}, QString()});
    return cuts;
}

QByteArray damagedJetFile(const JetDamage &damage, QString *error)
{
    QFile in(QStringLiteral(HOF_SHARED_TESTDATA "/jet4-datetest.mdb"));
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + in.fileName();
        return {};
    }
    QByteArray file = in.readAll();
    if (damage.original.isEmpty()) {
        // An offset equal to the file size is allowed and leaves the file whole. error is written
        // without a check, so it must point to a string.
        if (damage.offset > file.size()) {
            *error = QStringLiteral("the file is shorter than the cut");
            return {};
        }
        file.truncate(damage.offset);
        return file;
    }
    if (file.mid(damage.offset, damage.original.size()) != damage.original) {
        *error = QStringLiteral("the test file differs at offset %1: %2")
                     .arg(damage.offset)
                     .arg(QString::fromLatin1(file.mid(damage.offset, damage.original.size()).toHex()));
        return {};
    }
    // Overwrites as many bytes as changed holds, so the file keeps its length while changed fits
    // inside it.
    file.replace(damage.offset, damage.changed.size(), damage.changed);
    return file;
}

} // namespace hof::test
