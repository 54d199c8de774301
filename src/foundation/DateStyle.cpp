/*
 * Builds date styles in which an empty calendar or separator keeps the member default; of() takes
 * both from the configuration.
 */
#include "foundation/DateStyle.h"

#include "foundation/LocalConfig.h"

namespace hof {

DateStyle::DateStyle(const QString &calendar, const QString &separator)
{
    if (!calendar.isEmpty())
        m_calendar = calendar;
    if (!separator.isEmpty())
        m_separator = separator;
}

DateStyle DateStyle::of(const LocalConfig &config)
{
    return DateStyle(config.gsCalendar, config.gsDateSep);
}

} // namespace hof
