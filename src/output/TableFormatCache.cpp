/*
 * Keeps parsed formats keyed by both separators and the text, with a one-entry shortcut for
 * repeated requests.
 */
#include "output/TableFormatCache.h"

namespace hof {

std::shared_ptr<TableFormat> TableFormatCache::get(const QString &text, QChar colSep, QChar rowSep)
{
    // A repeat of the previous call skips building the key and the hash lookup.
    if (m_last && m_lastColSep == colSep && m_lastRowSep == rowSep && text == m_lastText)
        return m_last;
    const QString key = QString(colSep) + QString(rowSep) + text;
    auto it = m_formats.find(key);
    std::shared_ptr<TableFormat> fmt;
    if (it != m_formats.end()) {
        fmt = *it;
    } else {
        fmt = std::make_shared<TableFormat>(TableFormat::parse(text, colSep, rowSep));
        m_formats.insert(key, fmt);
    }
    m_last = fmt;
    m_lastText = text;
    m_lastColSep = colSep;
    m_lastRowSep = rowSep;
    return fmt;
}

} // namespace hof
