#pragma once

#include <QString>

namespace hof {

struct LocalConfig;

// How this installation shows and reads dates: the calendar code (gsCalendar)
// and the separator the composed forms put between year, month and day
// (gsDateSep). Empty values take the installation defaults "YYYY/MM/DD" and
// "/", so code that runs before the configuration is read, or a tool that
// never reads it, still gets a usable pattern. A value: whoever converts a
// date text is handed the style it converts under.
class DateStyle
{
public:
    DateStyle() = default;
    DateStyle(const QString &calendar, const QString &separator);
    // The configured calendar code and separator.
    static DateStyle of(const LocalConfig &config);

    const QString &calendar() const { return m_calendar; }
    const QString &separator() const { return m_separator; }

    bool operator==(const DateStyle &other) const = default;

private:
    QString m_calendar = QStringLiteral("YYYY/MM/DD");
    QString m_separator = QStringLiteral("/");
};

} // namespace hof
