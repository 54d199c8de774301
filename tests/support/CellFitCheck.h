#pragma once

#include <QStringList>

namespace hof {
class ReportDocument;
}

namespace hof::test {

// Reads a document's display lists the way a reader reads its tables: every
// text run of a table row must lie inside its cell, and a cell's text that
// has no place to break (a number, a code, a date) must be one run on one
// line. Returns one line per cell that breaks the rule (page, cell, texts);
// empty when every table is sound.
QStringList CellFitProblems(const ReportDocument &doc);

} // namespace hof::test
