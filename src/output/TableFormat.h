#pragma once

#include <QChar>
#include <QString>

#include <vector>

namespace hof {

// The columns of a report table as its format text gives them: one spec per
// column, joined by the column separator and ended by the row separator; a
// spec is an optional "<" (left), ">" (right) or "^" (centre) and the width
// in twips. Only the first row of a format counts; a width that is missing
// or not positive is taken as 1440.
struct TableFormat
{
    struct Column
    {
        int width = 0;
        char align = '<';
    };

    std::vector<Column> cols;
    std::vector<int> edges; // 0, w0, w0+w1, ...
    int width = 0;

    static TableFormat parse(const QString &text, QChar colSep, QChar rowSep);
};

} // namespace hof
