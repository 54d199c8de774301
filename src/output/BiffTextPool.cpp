#include "output/BiffTextPool.h"

#include "foundation/Failure.h"

#include <QHashFunctions>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace hof {

namespace {

size_t hashOf(const char *encoded, qsizetype size)
{
    return qHashBits(encoded, size_t(size), 0);
}

} // namespace

size_t BiffTextPool::slotOf(const char *encoded, qsizetype size) const
{
    return hashOf(encoded, size) & (m_slots.size() - 1);
}

void BiffTextPool::reserve(qsizetype texts, qsizetype chars)
{
    m_starts.reserve(size_t(texts));
    m_bytes.reserve(3 * texts + chars);
    // The look-up table at its final size: no table is outgrown and
    // rebuilt on the way.
    size_t tableSize = qMax<size_t>(1024, m_slots.size());
    while (3 * tableSize < 4 * size_t(texts))
        tableSize *= 2;
    if (tableSize != m_slots.size())
        rebuild(tableSize);
}

quint32 BiffTextPool::add(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    bool wide = false;
    for (qsizetype i = 0; i < n && !wide; ++i)
        wide = chars[i] > 0xFF;
    const qsizetype start = m_bytes.size();
    const qsizetype size = 3 + n * (wide ? 2 : 1);
    if (start + size > qsizetype(std::numeric_limits<quint32>::max()))
        throw Failure(7, QStringLiteral("活頁簿的文字超過 4 GB"));
    // The text is written at the end of the buffer first and taken back
    // when it is already there: no buffer of its own for the look-up.
    if (start + size > m_bytes.capacity())
        m_bytes.reserve(qMax(start + size, qMax<qsizetype>(2 * m_bytes.capacity(), 64 * 1024)));
    m_bytes.resize(start + size);
    char *to = m_bytes.data() + start;
    qToLittleEndian(quint16(n), to);
    to[2] = char(wide ? 1 : 0);
    if (wide) {
        qToLittleEndian<quint16>(chars, n, to + 3);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            to[3 + i] = char(chars[i]);
    }

    if (m_slots.empty())
        rebuild(1024);
    m_starts.push_back(quint32(start));
    const size_t mask = m_slots.size() - 1;
    size_t slot = slotOf(to, size);
    while (const quint32 held = m_slots[slot]) {
        const qsizetype i = qsizetype(held) - 1;
        if (sizeAt(i) == size && std::memcmp(at(i), to, size_t(size)) == 0) {
            m_starts.pop_back();
            m_bytes.resize(start);
            return held;
        }
        slot = (slot + 1) & mask;
    }
    const quint32 number = quint32(m_starts.size());
    m_slots[slot] = number;
    // At most three slots in four are taken.
    if (4 * m_starts.size() > 3 * m_slots.size())
        rebuild(2 * m_slots.size());
    return number;
}

void BiffTextPool::rebuild(size_t tableSize)
{
    m_slots.assign(tableSize, 0);
    const size_t mask = m_slots.size() - 1;
    for (qsizetype i = 0; i < count(); ++i) {
        size_t slot = slotOf(at(i), sizeAt(i));
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(i + 1);
    }
}

} // namespace hof
