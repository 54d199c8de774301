#pragma once

#include "output/TableFormat.h"

#include <QHash>

#include <memory>

namespace hof {

// The table formats a document has parsed, each once: a report gives the same
// format text with every row. The formats live as long as the cache, so a
// display item may keep a format's address as the identity of its columns.
class TableFormatCache
{
public:
    std::shared_ptr<TableFormat> get(const QString &text, QChar colSep, QChar rowSep);

private:
    QHash<QString, std::shared_ptr<TableFormat>> m_formats;
    // The last one asked for, which is nearly always the next one too.
    QString m_lastText;
    QChar m_lastColSep, m_lastRowSep;
    std::shared_ptr<TableFormat> m_last;
};

} // namespace hof
