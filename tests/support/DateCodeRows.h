#pragma once

// The batch dates tests' table: every calendar code with the dates
// 2026/12/09 and 2026/12/11 as its date fields show them, for every report
// (columns calendar, begin, end, report).
namespace hof::test {

void addDateCodeRows();

} // namespace hof::test
