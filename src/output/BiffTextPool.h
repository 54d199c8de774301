#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace hof {

// The distinct texts of a workbook, each kept once in the form the shared
// string table holds it: character count (16 bits), option byte, then the
// characters as Latin-1 bytes when every one allows it, UTF-16LE otherwise.
// The texts lie one after the other in a single buffer, so a report of a
// million different figures costs a few bytes per text beyond its
// characters, and the table is written by copying them.
class BiffTextPool
{
public:
    // 1 + the number of the text, adding it when it is new; 0 for an empty
    // text. The text must hold at most 65,535 characters. Throws Failure
    // when the pool would pass 4 GB (no workbook stream can hold it).
    quint32 add(const QString &text);

    // Room for this many texts of about this many characters in all, when
    // it is known ahead: growing a buffer leaves the old one behind in the
    // heap, which for a million texts is as large as the texts.
    void reserve(qsizetype texts, qsizetype chars);

    qsizetype count() const { return qsizetype(m_starts.size()); }
    // The encoded text number i (0-based): its head and characters.
    const char *at(qsizetype i) const { return m_bytes.constData() + m_starts[size_t(i)]; }
    qsizetype sizeAt(qsizetype i) const
    {
        const size_t next = size_t(i) + 1;
        return (next < m_starts.size() ? qsizetype(m_starts[next]) : m_bytes.size()) - m_starts[size_t(i)];
    }
    // All texts, in the order they were added.
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    std::vector<quint32> m_starts;
    // Open addressing with linear probing: 0 is a free slot, otherwise
    // 1 + the number of a text. The size is a power of two.
    std::vector<quint32> m_slots;

    size_t slotOf(const char *encoded, qsizetype size) const;
    // Makes the table tableSize slots large (a power of two) and places every
    // text in it anew.
    void rebuild(size_t tableSize);
};

} // namespace hof
