#pragma once

#include <QDateTime>

namespace hof {

// The program's idea of "now". Tests pin it to a fixed moment so that log
// records, business dates and page stamps can be compared byte for byte.
QDateTime currentDateTime();
QDate currentDate();
void setClockForTesting(const QDateTime &fixed); // invalid value: real clock again

} // namespace hof
