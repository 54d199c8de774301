#pragma once

#include <QString>

namespace hof {

class GridModel;

// A grid written to a file as comma-separated text (GridModel::toCsv): the
// export list's .csv output.
class GridCsv
{
public:
    // All rows and columns, in the locale's character set; returns how many
    // characters the set lacks (each written as "?"). The file is replaced
    // whole or not at all (OutputFile). Throws Failure.
    static qsizetype save(const GridModel &grid, const QString &file);
};

} // namespace hof
