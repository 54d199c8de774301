/*
 * Checks CalendarMonth's grid for the month of a date: row 0 holds the headings, then week rows
 * with columns 0 to 6 starting on Sunday, filled with days in reading order from the first
 * weekday. layout cross-checks dayAt against rowOf and colOf on every cell. The other tests cover
 * row heights, headings in ROC or Gregorian years, tag texts, weekday names and moving a date by
 * whole months. Each case is built from a QDate alone, and no state is shared between rows.
 */
#include "foundation/CalendarMonth.h"

#include <QtTest>

using namespace hof;

class tst_CalendarMonth : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("sizedRows");
        // 1 March 2005 was a Tuesday, column 2: days 1 to 5 fill row 1 and days 27 to 31 fill row
        // 5, so lastRow and sizedRows are both 5.
        QTest::newRow("Mar 2005, Tuesday") << QDate(2005, 3, 12) << 2 << 31 << 5 << 5;
        // 1 January 2005 was a Saturday, so day 1 sits alone in row 1 and days 30 and 31 spill
        // into row 6.
        QTest::newRow("Jan 2005, Saturday, 31 days") << QDate(2005, 1, 31) << 6 << 31 << 6 << 6;
        QTest::newRow("Oct 2010, Friday, 31 days") << QDate(2010, 10, 1) << 5 << 31 << 6 << 6;
        // A 28-day February starting on Sunday fills exactly rows 1 to 4, yet sizedRows is 5: rows
        // are sized for at least five weeks.
        QTest::newRow("Feb 2015, Sunday, 28 days") << QDate(2015, 2, 28) << 0 << 28 << 4 << 5;
        // 2000 is divisible by 400, so it is a leap year and February has 29 days.
        QTest::newRow("Feb 2000, leap") << QDate(2000, 2, 29) << 2 << 29 << 5 << 5;
    }

    void layout()
    {
        QFETCH(QDate, date);
        QFETCH(int, firstWeekday);
        QFETCH(int, days);
        QFETCH(int, lastRow);
        QFETCH(int, sizedRows);

        const CalendarMonth month(date);
        QCOMPARE(month.firstWeekday(), firstWeekday);
        QCOMPARE(month.daysInMonth(), days);
        QCOMPARE(month.lastRow(), lastRow);
        QCOMPARE(month.sizedRows(), sizedRows);

        // Every day appears exactly once, in reading order, in the cell
        // rowOf/colOf name; every other cell (and the heading row) is empty.
        int expectedDay = 0;
        // Row 0 is the heading row, so week rows run from 1 to kWeekRows inclusive.
        for (int row = 0; row <= CalendarMonth::kWeekRows; ++row) {
            for (int col = 0; col < CalendarMonth::kCols; ++col) {
                const int day = month.dayAt(row, col);
                // Empty cells are the heading row, the cells before the first weekday in row 1,
                // and every cell after the last day once expectedDay has reached days.
                if (row == 0 || (row == 1 && col < firstWeekday) || expectedDay == days) {
                    QCOMPARE(day, 0);
                    continue;
                }
                QCOMPARE(day, ++expectedDay);
                QCOMPARE(month.rowOf(day), row);
                QCOMPARE(month.colOf(day), col);
            }
        }
        QCOMPARE(expectedDay, days);
        // Row 7 and column 7 answer 0 rather than a day.
        QCOMPARE(month.dayAt(7, 0), 0);
        QCOMPARE(month.dayAt(1, 7), 0);
    }

    // January 2005 uses a sixth week row, so (4455 - 315) / 6 = 690; February 2015 and March 2005
    // need five, giving 4140 / 5 = 828.
    void rowHeightsShareTheGrid()
    {
        // Six rows share the height only when the sixth one is used.
        QCOMPARE(CalendarMonth(QDate(2005, 1, 1)).weekRowHeight(4455, 315), (4455 - 315) / 6);
        QCOMPARE(CalendarMonth(QDate(2015, 2, 1)).weekRowHeight(4455, 315), (4455 - 315) / 5);
        QCOMPARE(CalendarMonth(QDate(2005, 3, 1)).weekRowHeight(4455, 315), (4455 - 315) / 5);
    }

    void texts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("heading");
        // CC selects the ROC year, 2005 - 1911 = 94, in upper or lower case, with or without
        // slashes.
        QTest::newRow("ROC") << QDate(2005, 3, 12) << QStringLiteral("CC/MM/DD")
                             << QStringLiteral("94年 3月");
        QTest::newRow("ROC lower case")
            << QDate(2005, 3, 12) << QStringLiteral("cc/mm/dd") << QStringLiteral("94年 3月");
        QTest::newRow("ROC compact") << QDate(2005, 3, 12) << QStringLiteral("CCMMDD")
                                     << QStringLiteral("94年 3月");
        // 2011 gives ROC year 100, so the year may run to three digits.
        QTest::newRow("ROC 3-digit year")
            << QDate(2011, 1, 5) << QStringLiteral("CC/MM/DD") << QStringLiteral("100年 1月");
        QTest::newRow("Gregorian") << QDate(2005, 3, 12) << QStringLiteral("YYYY/MM/DD")
                                   << QStringLiteral("2005年 3月");
        // YY still yields the full Gregorian year, and month 12 shows both digits while month 3 is
        // not zero-padded.
        QTest::newRow("two-digit month")
            << QDate(2005, 12, 1) << QStringLiteral("YY/MM/DD") << QStringLiteral("2005年 12月");
    }

    void texts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, code);
        QFETCH(QString, heading);
        QCOMPARE(CalendarMonth(date).heading(code), heading);
    }

    void tagsAndHeadings()
    {
        const CalendarMonth month(QDate(2005, 3, 12));
        // Unlike the heading, monthTag and pickedText pad month and day to two digits.
        QCOMPARE(month.monthTag(), QStringLiteral("2005/03"));
        QCOMPARE(month.pickedText(7), QStringLiteral("2005/03/07"));
        QCOMPARE(month.pickedText(31), QStringLiteral("2005/03/31"));
        QCOMPARE(CalendarMonth::weekdayNames(),
                 (QStringList{QStringLiteral("週日"), QStringLiteral("週一"), QStringLiteral("週二"),
                              QStringLiteral("週三"), QStringLiteral("週四"), QStringLiteral("週五"),
                              QStringLiteral("週六")}));
    }

    void moveMonth_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("to");
        // The day of the month is kept when the target month has it, otherwise clamped to its last
        // day: 31 January plus one month is 28 February 2005 but 29 February in leap 2004.
        QTest::newRow("31 Jan forward") << QDate(2005, 1, 31) << 1 << QDate(2005, 2, 28);
        QTest::newRow("31 Jan forward, leap") << QDate(2004, 1, 31) << 1 << QDate(2004, 2, 29);
        QTest::newRow("31 Mar back") << QDate(2005, 3, 31) << -1 << QDate(2005, 2, 28);
        QTest::newRow("day kept") << QDate(2005, 3, 12) << -1 << QDate(2005, 2, 12);
        // Crossing December forward or January back changes the year.
        QTest::newRow("into next year") << QDate(2005, 12, 15) << 1 << QDate(2006, 1, 15);
        QTest::newRow("into last year") << QDate(2005, 1, 15) << -1 << QDate(2004, 12, 15);
        QTest::newRow("31 May forward") << QDate(2005, 5, 31) << 1 << QDate(2005, 6, 30);
    }

    void moveMonth()
    {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, to);
        QCOMPARE(CalendarMonth::moveMonth(from, months), to);
    }
};

QTEST_GUILESS_MAIN(tst_CalendarMonth)
#include "tst_calendarmonth.moc"
