#pragma once

#include <QString>

namespace hof {

class CsvCharset;
class GridModel;

// A grid written to a file as comma-separated text: the export list's .csv
// output.
class GridCsv
{
public:
    // All rows and columns as lines ended by CR LF, fields separated by
    // commas; a field holding a comma, a double quote or a line break is
    // quoted (RFC 4180).
    static QString text(const GridModel &grid);
    // The text in charset; returns how many characters the set lacks (each
    // written as "?"). The file is replaced whole or not at all (OutputFile).
    // Throws Failure.
    static qsizetype save(const GridModel &grid, const QString &file, const CsvCharset &charset);
};

} // namespace hof
