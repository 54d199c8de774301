#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace hof {

// The month sheet of the calendar picker, worked out without a window: row 0
// is the heading row (Sunday first), rows 1 to 6 are the weeks, columns 0
// (Sunday) to 6 (Saturday).
class CalendarMonth
{
public:
    static constexpr int kWeekRows = 6;
    static constexpr int kCols = 7;

    // The month of date; date's own day is the one to highlight.
    explicit CalendarMonth(const QDate &date);

    // Grid heading captions, centred, Sunday first.
    static QString headingFormat();
    static QStringList weekdayNames();

    QDate date() const { return m_date; }
    QDate firstDay() const { return m_first; }
    int daysInMonth() const { return m_days; }
    // Sunday 0 .. Saturday 6.
    int firstWeekday() const { return m_firstWeekday; }

    // The day shown in a cell; 0 for the heading row and the empty cells
    // before day 1 and after the last day.
    int dayAt(int row, int col) const;
    // Row (1..6) and column of a day of this month.
    int rowOf(int day) const;
    int colOf(int day) const;
    // The row of the month's last day.
    int lastRow() const { return rowOf(m_days); }
    // Week rows that share the grid height: six when the last day needs the
    // sixth row, otherwise five (a four-row February looks like the others).
    int sizedRows() const { return lastRow() == kWeekRows ? kWeekRows : 5; }
    int weekRowHeight(int gridHeight, int headingHeight) const;

    // "2005/03": the grid's tag.
    QString monthTag() const;
    // "94年 3月" under a calendar code starting with C (ROC), else "2005年 3月".
    QString heading(const QString &calendarCode) const;
    // The picked day as "2005/03/07".
    QString pickedText(int day) const;

    // The same day in a month `months` away, or that month's last day.
    static QDate moveMonth(const QDate &date, int months);

private:
    QDate m_date;
    QDate m_first;
    int m_days = 0;
    int m_firstWeekday = 0;
};

} // namespace hof
