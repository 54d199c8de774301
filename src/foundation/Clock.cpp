/*
 * Returns the fixed moment tests set when it is valid, otherwise the system clock; currentDate
 * reads the same source.
 */
#include "foundation/Clock.h"

namespace hof {

namespace {
QDateTime g_fixed;
}

QDateTime currentDateTime()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

void setClockForTesting(const QDateTime &fixed)
{
    g_fixed = fixed;
}

} // namespace hof
