#pragma once

namespace hof {
class ReportDocument;
}

namespace hof::test {

// Starts a landscape document set up as the store reports set up their
// tables: margins, 標楷體 at 8 points, "|" and ";" as separators, centred.
void StartReportTables(ReportDocument &doc);

} // namespace hof::test
