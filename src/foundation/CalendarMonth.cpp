/*
 * Lays out one month as a seven-column week grid, Sunday first, and converts between day numbers
 * and cells by offsetting with the first day's weekday. The constructor derives the first day, the
 * month length and that offset once; the other methods read them.
 */
#include "foundation/CalendarMonth.h"

#include "foundation/DateText.h"

namespace hof {

// dayOfWeek runs Monday 1 to Sunday 7, so modulo 7 makes Sunday 0; the day count is the distance
// to the next month's first day, 29 for February 2024.
CalendarMonth::CalendarMonth(const QDate &date)
    : m_date(date), m_first(date.year(), date.month(), 1), m_days(int(m_first.daysTo(m_first.addMonths(1)))),
      m_firstWeekday(m_first.dayOfWeek() % 7)
{
}

QString CalendarMonth::headingFormat()
{
    return QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六");
}

QStringList CalendarMonth::weekdayNames()
{
    QStringList names = headingFormat().split(QLatin1Char('|'));
    for (QString &n : names)
        n.remove(0, 1);
    return names;
}

int CalendarMonth::dayAt(int row, int col) const
{
    if (row < 1 || row > kWeekRows || col < 0 || col >= kCols)
        return 0;
    // Example: a month starting Wednesday has offset 3, so row 1 column 3 gives day 1 and row 1
    // column 0 gives -2, shown as empty.
    const int day = (row - 1) * kCols + col - m_firstWeekday + 1;
    return day >= 1 && day <= m_days ? day : 0;
}

int CalendarMonth::rowOf(int day) const
{
    return (m_firstWeekday + day - 1) / kCols + 1;
}

int CalendarMonth::colOf(int day) const
{
    return (m_firstWeekday + day - 1) % kCols;
}

int CalendarMonth::weekRowHeight(int gridHeight, int headingHeight) const
{
    return (gridHeight - headingHeight) / sizedRows();
}

QString CalendarMonth::monthTag() const
{
    return FormatDatePattern(m_first, QStringLiteral("YYYY/MM"));
}

QString CalendarMonth::heading(const QString &calendarCode) const
{
    const bool roc = calendarCode.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
    // Under the ROC calendar 2005 becomes 94.
    const int year = roc ? m_first.year() - 1911 : m_first.year();
    return QString::number(year) + QStringLiteral("年 ") + QString::number(m_first.month()) +
           QStringLiteral("月");
}

QString CalendarMonth::pickedText(int day) const
{
    return monthTag() + QLatin1Char('/') + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QDate CalendarMonth::moveMonth(const QDate &date, int months)
{
    // QDate::addMonths already keeps the day or falls back to the month's end.
    return date.addMonths(months);
}

} // namespace hof
