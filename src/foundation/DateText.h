#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace hof {

// Date texts: the database form is always "YYYY/MM/DD"; the display form
// follows the calendar code gsCalendar and the separator gsDateSep.

// A date (or date-time, or text that reads as a date) in display form; empty
// when the value is not a date. code defaults to gsCalendar.
QString DBDateDisp(const QVariant &value, const QString &code = QString());
// Display text typed by a user into the database form; empty when invalid.
QString DBDateSave(const QString &text);
// Separators into a compact 6- or 8-character date; text unchanged when it
// already holds gsDateSep; empty for any other length.
QString dateAddSep(const QString &text);
// The date-pattern formatter: YYYY, YY, MM, DD (any case) and "/" as the
// date separator; other characters copied.
QString FormatDatePattern(const QDate &date, const QString &pattern);

// The general date parser: year/month/day with a four-digit year and "/" or
// "-" separators (one kind throughout), one- or two-digit month and day, an
// optional time of day "HH:MM[:SS[.fff]]" after a blank or "T"; blanks around
// the text are ignored. Only existing calendar dates count. QDate and
// QDateTime values are taken as they are; anything else gives nothing.
std::optional<QDateTime> ParseDateValue(const QVariant &value);
bool IsDate(const QVariant &value);

} // namespace hof
