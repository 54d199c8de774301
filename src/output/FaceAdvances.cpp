#include "output/FaceAdvances.h"

#include "output/FaceMetricsTables.h"

#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace hof {

namespace {

// A big-endian number of the table, as every number of a font table is.
template <typename T> quint32 tableNumber(const QByteArray &table, qsizetype at)
{
    return qFromBigEndian<T>(table.constData() + at);
}

// FreeType's FT_DivFix and FT_MulDiv for non-negative operands: rounded
// to nearest, halves up.
qint64 divideFixed(qint64 a, qint64 b)
{
    return ((a << 16) + (b >> 1)) / b;
}

qint64 multiplyDivide(qint64 a, qint64 b, qint64 c)
{
    return (a * b + (c >> 1)) / c;
}

} // namespace

FaceAdvances::FaceAdvances(const QRawFont &face, FaceMetricsTables *tables)
{
    if (!face.isValid())
        return;
    // Version 1.0 of the maximum profile belongs to TrueType outlines; CFF
    // faces have 0.5 and another driver with its own rounding.
    const QByteArray maxp = face.fontTable("maxp");
    if (maxp.size() < 6 || tableNumber<quint32>(maxp, 0) != 0x00010000u)
        return;
    if (!face.fontTable("fvar").isEmpty())
        return;
    const QByteArray head = face.fontTable("head");
    const QByteArray hhea = face.fontTable("hhea");
    if (head.size() < 54 || hhea.size() < 36)
        return;
    const quint32 unitsPerEm = tableNumber<quint16>(head, 18);
    const qreal pixels = face.pixelSize();
    // A whole pixel size is its own rounded size, so the driver's rounding
    // of the size (asked for by most TrueType faces) changes nothing.
    if (unitsPerEm < 16 || pixels < 1 || pixels > 16384 || pixels != std::floor(pixels))
        return;
    m_longMetrics = tableNumber<quint16>(hhea, 34);
    m_hmtx = tables ? tables->horizontalMetrics(face) : face.fontTable("hmtx");
    if (m_longMetrics == 0 || m_hmtx.size() < qsizetype(m_longMetrics) * 4)
        return;
    m_scale = divideFixed(qint64(pixels) * 64, unitsPerEm);
}

float FaceAdvances::advance(quint32 glyph) const
{
    if (!usable())
        return -1;
    // Glyphs past the last full entry share its advance.
    const quint32 entry = std::min(glyph, m_longMetrics - 1);
    const qint64 units = tableNumber<quint16>(m_hmtx, qsizetype(entry) * 4);
    // 16.16 pixels as FreeType's linear advance, then cut to the 26.6
    // pixels Qt keeps.
    const qint64 linear = multiplyDivide(units, m_scale, 64);
    return float(linear >> 10) / 64.0f;
}

} // namespace hof
