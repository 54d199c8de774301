#pragma once

#include "foundation/DateStyle.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace hof {

// Date texts: the database form is always "YYYY/MM/DD"; the display form
// follows the style's calendar code and separator (gsCalendar, gsDateSep).

// A date (or date-time, or text that reads as a date) in display form; empty
// when the value is not a date. code defaults to the style's calendar code.
QString DBDateDisp(const DateStyle &style, const QVariant &value, const QString &code = QString());
// Display text typed by a user into the database form; empty when invalid.
// Whatever DateFieldText shows reads back to the same date under every
// calendar code, and so do the compact forms of the code (all digits: 6 or 8
// for Gregorian codes, 6 or 7 for ROC codes).
QString DBDateSave(const DateStyle &style, const QString &text);
// Separators into a compact 6- or 8-character date (7 under ROC codes); text
// unchanged when it already holds the style's separator or is already in the form of a
// pattern code; empty for any other length.
QString dateAddSep(const DateStyle &style, const QString &text);
// The date-pattern formatter: YYYY, YY, MM, DD, M, D and CC (the ROC year,
// at least two digits) in any case, and "/" as the date separator; other
// characters copied.
QString FormatDatePattern(const QDate &date, const QString &pattern);

// The code by which date fields show and read dates: the calendar code,
// except for codes that leave out the year, the month or the day
// ("YYYY/MM"), which cannot carry a query date; those fields take
// "YYYY/MM/DD".
QString DateFieldCode(const DateStyle &style);
// A date as a date field shows it: DBDateDisp under DateFieldCode.
QString DateFieldText(const DateStyle &style, const QVariant &value);
// A typed date as its field shows it once the user leaves it ("20260815"
// becomes "2026/08/15"); the text as typed when it is no date.
QString DateFieldShown(const DateStyle &style, const QString &typed);

// The general date parser: year/month/day with a four-digit year and "/" or
// "-" separators (one kind throughout), one- or two-digit month and day, an
// optional time of day "HH:MM[:SS[.fff]]" after a blank or "T"; blanks around
// the text are ignored. Only existing calendar dates count. QDate and
// QDateTime values are taken as they are; anything else gives nothing.
std::optional<QDateTime> ParseDateValue(const QVariant &value);
bool IsDate(const QVariant &value);

} // namespace hof
