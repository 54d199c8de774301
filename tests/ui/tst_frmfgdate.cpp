/*
 * Tests the calendar date picker frmFgDate with the clock frozen at 12 March 2005 09:00 and an ROC
 * date style set in init, both undone in cleanup. PickDate runs the dialog modally, so each test
 * first queues its clicks and keys through whenShown, and they fire inside the dialog's loop. The
 * test then checks what PickDate returned and the dialog's state: DATEPICKED, monthTag, the
 * heading and reference labels, and the grid model. RecordingUi collects any message boxes, so an
 * empty ui.shown means nothing was reported. frmFgDate::instance hands back one shared dialog, so
 * state kept from earlier calls is part of what is tested.
 */
#include "foundation/CalendarMonth.h"
#include "foundation/Clock.h"
#include "foundation/GridModel.h"
#include "foundation/ui/GridView.h"
#include "foundation/ui/frmFgDate.h"

#include "RecordingUi.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace hof;
using namespace hof::test;

namespace {

// Runs fn once the modal calendar is on screen.
void whenShown(const std::function<void(frmFgDate *)> &fn)
{
    // Polls every 10 ms and queues itself again until the active modal widget is a visible
    // frmFgDate, so fn runs inside the modal loop that PickDate enters rather than before it. If
    // no such dialog ever appears, it keeps polling.
    QTimer::singleShot(10, [fn] {
        auto *dlg = qobject_cast<frmFgDate *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            whenShown(fn);
            return;
        }
        fn(dlg);
    });
}

void clickCell(frmFgDate *dlg, int row, int col)
{
    // viewIndex maps a grid row and column to the view's index. A failed QVERIFY here returns only
    // from this helper, but the test is still marked failed.
    const QModelIndex index = dlg->fgCal()->viewIndex(row, col);
    QVERIFY(index.isValid());
    // Item views take mouse input on their viewport, so the click goes there, at the centre of the
    // cell's visual rectangle.
    QTest::mouseClick(dlg->fgCal()->viewport(), Qt::LeftButton, {}, dlg->fgCal()->visualRect(index).center());
}

// The cell of a day in the month the calendar shows.
QPoint cellOf(frmFgDate *dlg, int day)
{
    // monthTag is "yyyy/MM" in Gregorian years whatever the style, so "2005/03" plus "/01" gives 1
    // March 2005.
    const CalendarMonth month(
        QDate::fromString(dlg->monthTag() + QStringLiteral("/01"), QStringLiteral("yyyy/MM/dd")));
    // Returns the column as x and the row as y; callers pass cell.y() as the row.
    return QPoint(month.colOf(day), month.rowOf(day));
}

void pressEsc(frmFgDate *dlg)
{
    // The key goes to the grid view, which has focus inside the dialog.
    QTest::keyClick(dlg->fgCal(), Qt::Key_Escape);
}

} // namespace

// Each slot runs between init and cleanup. The shared dialog lives across slots, so several tests
// check what it keeps from one call to the next.
class tst_frmFgDate : public QObject
{
    Q_OBJECT
    DateStyle m_style;

private slots:
    void init()
    {
        // 2005 is ROC year 94 (2005 - 1911), which gives the "94年" headings and "94/..." picks
        // below.
        setClockForTesting(QDateTime(QDate(2005, 3, 12), QTime(9, 0)));
        // With "CC/MM/DD" and "/", a pick on 7 March 2005 comes back as "94/03/07".
        m_style = DateStyle(QStringLiteral("CC/MM/DD"), QStringLiteral("/"));
    }
    void cleanup()
    {
        // Hands the clock a null QDateTime and the style a default value, so no test's setup
        // carries into the next.
        setClockForTesting(QDateTime());
        m_style = DateStyle();
    }

    // Opening with no date shows the frozen today's month.
    void firstShowIsTodaysMonth()
    {
        frmFgDate *dlg = frmFgDate::instance(m_style);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("選取日期"));
        // The month tag and lblDate stay Gregorian while the heading Label1 follows the ROC style.
        QCOMPARE(dlg->monthTag(), QStringLiteral("2005/03"));
        QCOMPARE(dlg->Label1()->text(), QStringLiteral("94年 3月"));
        QCOMPARE(dlg->lblDate()->text(), QStringLiteral("2005/03/12"));
        GridModel *grid = dlg->calendar();
        // Seven rows hold a heading row of weekday names plus six week rows, in seven columns from
        // Sunday to Saturday.
        QCOMPARE(grid->rows(), 7);
        QCOMPARE(grid->cols(), 7);
        QCOMPARE(grid->text(0, 0), QStringLiteral("週日"));
        QCOMPARE(grid->text(0, 6), QStringLiteral("週六"));
        // 1 March 2005 was a Tuesday; today's day is the current cell.
        QCOMPARE(grid->text(1, 2), QStringLiteral("1"));
        QCOMPARE(grid->text(1, 1), QString());
        // With the 1st at row 1, column 2, the 12th falls on a Saturday in the second week: row 2,
        // column 6.
        QCOMPARE(grid->row(), 2);
        QCOMPARE(grid->col(), 6);
        QCOMPARE(grid->currentText(), QStringLiteral("12"));
    }

    void pickByClick_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("picked");
        // Each row names the style, a date to open on, the day to click, and the expected heading
        // and result. "ROC 3-digit year" checks that 2011 becomes 100 with no truncation. "compact
        // ROC" checks a style with no separator in its pattern.
        QTest::newRow("ROC") << QStringLiteral("CC/MM/DD") << QDate(2005, 3, 12) << 7
                             << QStringLiteral("94年 3月") << QStringLiteral("94/03/07");
        QTest::newRow("Gregorian") << QStringLiteral("YYYY/MM/DD") << QDate(2005, 3, 12) << 7
                                   << QStringLiteral("2005年 3月") << QStringLiteral("2005/03/07");
        QTest::newRow("ROC 3-digit year") << QStringLiteral("CC/MM/DD") << QDate(2011, 1, 5) << 31
                                          << QStringLiteral("100年 1月") << QStringLiteral("100/01/31");
        QTest::newRow("compact ROC") << QStringLiteral("CCMMDD") << QDate(2005, 2, 1) << 28
                                     << QStringLiteral("94年 2月") << QStringLiteral("940228");
    }

    void pickByClick()
    {
        QFETCH(QString, calendar);
        QFETCH(QDate, shown);
        QFETCH(int, day);
        QFETCH(QString, heading);
        QFETCH(QString, picked);
        // The separator "/" is passed for every row, yet the compact style yields "940228", so
        // only separators written in the pattern appear.
        m_style = DateStyle(calendar, QStringLiteral("/"));
        RecordingUi ui;
        QString seenHeading;
        // The callback must be queued before PickDate, because PickDate does not return until the
        // dialog closes. The reference captures stay valid because the callback runs inside that
        // call.
        whenShown([&](frmFgDate *dlg) {
            seenHeading = dlg->Label1()->text();
            const QPoint cell = cellOf(dlg, day);
            clickCell(dlg, cell.y(), cell.x());
        });
        frmFgDate *dlg = frmFgDate::instance(m_style);
        // PickDate returns true only when a day was picked, and it closes the dialog.
        QVERIFY(dlg->PickDate(shown));
        QCOMPARE(seenHeading, heading);
        QCOMPARE(dlg->DATEPICKED, picked);
        // lblDate holds the picked day in Gregorian form with a two-digit day, for example
        // "2005/03/07".
        QCOMPARE(dlg->lblDate()->text(),
                 dlg->monthTag() + QStringLiteral("/%1").arg(day, 2, 10, QLatin1Char('0')));
        QVERIFY(!dlg->isVisible());
        QVERIFY(ui.shown.isEmpty());
    }

    void pickByEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void pickByEnter()
    {
        QFETCH(int, key);
        whenShown([key](frmFgDate *dlg) {
            // Day 1 is at row 1, column 2, so row 4, column 3 is 1 + 3*7 + 1 = 23.
            dlg->calendar()->selectCell(4, 3); // Wednesday 23 March 2005
            QTest::keyClick(dlg->fgCal(), Qt::Key(key));
        });
        frmFgDate *dlg = frmFgDate::instance(m_style);
        QVERIFY(dlg->PickDate(QDate(2005, 3, 1)));
        // Enter takes the selected cell, not the date PickDate was opened with.
        QCOMPARE(dlg->DATEPICKED, QStringLiteral("94/03/23"));
    }

    void emptyCellsAreIgnored_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QDate>("month");
        // March 2005: the 1st is a Tuesday, the 31st a Thursday in row 5.
        const QDate mar(2005, 3, 12);
        // In March 2005, row 1 columns 0 and 1 come before Tuesday the 1st. The 31st falls at row
        // 5, column 4, so row 5, column 5 is blank.
        QTest::newRow("before day 1, click") << 1 << 0 << false << mar;
        QTest::newRow("after the last day, click") << 5 << 5 << false << mar;
        QTest::newRow("before day 1, Enter") << 1 << 1 << true << mar;
        // January 2005 ends on a Monday in row 6.
        QTest::newRow("sixth row, click") << 6 << 3 << false << QDate(2005, 1, 1);
    }

    void emptyCellsAreIgnored()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, byKey);
        QFETCH(QDate, month);
        RecordingUi ui;
        bool stillOpen = false;
        whenShown([&](frmFgDate *dlg) {
            if (byKey) {
                dlg->calendar()->selectCell(row, col);
                QTest::keyClick(dlg->fgCal(), Qt::Key_Return);
            } else {
                clickCell(dlg, row, col);
            }
            // This is read before Esc closes the dialog: a click or Enter on a blank cell must
            // leave it open with an empty tag.
            stillOpen = dlg->isVisible() && dlg->tag().isEmpty();
            // Without Esc the modal loop would never end and PickDate would not return.
            pressEsc(dlg);
        });
        frmFgDate *dlg = frmFgDate::instance(m_style);
        // A sentinel value that shows a call without a pick leaves DATEPICKED as it was.
        dlg->DATEPICKED = QStringLiteral("earlier");
        QVERIFY(!dlg->PickDate(month));
        QVERIFY(stillOpen);
        QCOMPARE(dlg->DATEPICKED, QStringLiteral("earlier"));
        // Ignored quietly, not as a failure.
        QVERIFY(ui.shown.isEmpty());
    }

    void leavingWithoutADate_data()
    {
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("Esc") << false;
        QTest::newRow("離開") << true;
    }

    void leavingWithoutADate()
    {
        QFETCH(bool, exitButton);
        frmFgDate *dlg = frmFgDate::instance(m_style);
        // A pick before must not leak into this call.
        whenShown([](frmFgDate *d) { clickCell(d, 2, 2); });
        QVERIFY(dlg->PickDate(QDate(2005, 3, 12)));
        QCOMPARE(dlg->DATEPICKED, QStringLiteral("94/03/08"));

        whenShown([exitButton](frmFgDate *d) {
            if (exitButton)
                QTest::mouseClick(d->cmdExit(), Qt::LeftButton);
            else
                pressEsc(d);
        });
        // With no argument, PickDate reopens on the month it kept. It returns false whether the
        // user leaves by Esc or by the 離開 button.
        QVERIFY(!dlg->PickDate());
        // DATEPICKED keeps the last successful pick, so only the return value tells that this call
        // picked nothing.
        QCOMPARE(dlg->DATEPICKED, QStringLiteral("94/03/08"));
        QVERIFY(dlg->tag().isEmpty());
        QVERIFY(!dlg->isVisible());
    }

    void monthButtons()
    {
        QStringList seen;
        // Each entry joins the heading, the reference date in lblDate and the current cell's text,
        // so a month change and the kept day can be checked together.
        auto record = [&seen](frmFgDate *d) {
            seen << d->Label1()->text() + QLatin1Char(' ') + d->lblDate()->text() + QLatin1Char(' ') +
                        d->calendar()->currentText();
        };
        whenShown([&](frmFgDate *d) {
            record(d);
            // Moving forward from 31 January clamps the day to 28 February, since 2005 is not a
            // leap year. Moving back then keeps 28 rather than returning to 31.
            QTest::mouseClick(d->imgNext(), Qt::LeftButton);
            record(d);
            QTest::mouseClick(d->imgPrev(), Qt::LeftButton);
            record(d);
            QTest::mouseClick(d->imgPrev(), Qt::LeftButton);
            record(d);
            QTest::mouseClick(d->imgNext(), Qt::LeftButton);
            QTest::mouseClick(d->imgNext(), Qt::LeftButton);
            record(d);
            pressEsc(d);
        });
        frmFgDate *dlg = frmFgDate::instance(m_style);
        // The sequence ends with Esc, so no date is picked and PickDate returns false.
        QVERIFY(!dlg->PickDate(QDate(2005, 1, 31)));
        // From 31 January forward the reference date is February's last day;
        // the day then stays the 28th.
        QCOMPARE(
            seen,
            (QStringList{QStringLiteral("94年 1月 2005/01/31 31"), QStringLiteral("94年 2月 2005/02/28 28"),
                         QStringLiteral("94年 1月 2005/01/28 28"), QStringLiteral("93年 12月 2004/12/28 28"),
                         QStringLiteral("94年 2月 2005/02/28 28")}));

        // The month stays for the next call without a date.
        QString heading;
        whenShown([&heading](frmFgDate *d) {
            heading = d->Label1()->text();
            pressEsc(d);
        });
        // The month left by the buttons, February, is the one shown on the next call without a
        // date.
        QVERIFY(!dlg->PickDate());
        QCOMPARE(heading, QStringLiteral("94年 2月"));
        QCOMPARE(dlg->monthTag(), QStringLiteral("2005/02"));

        // A given value that is not a date shows today's month.
        whenShown([&heading](frmFgDate *d) {
            heading = d->Label1()->text();
            pressEsc(d);
        });
        // The string overload: text that does not parse as a date falls back to the frozen today,
        // March 2005.
        QVERIFY(!dlg->PickDate(QStringLiteral("not a date")));
        QCOMPARE(heading, QStringLiteral("94年 3月"));
    }

    // The one picker is opened under the caller's style: the month it kept
    // gets that style's heading, and the pick comes back in that style.
    void styleGivenOnOpening()
    {
        frmFgDate *dlg = frmFgDate::instance(m_style);
        // DoCalendar lays out a month without opening the dialog modally.
        dlg->DoCalendar(QDate(2005, 2, 1));
        QCOMPARE(dlg->Label1()->text(), QStringLiteral("94年 2月"));
        // Asking for the instance with another style returns the same dialog and redraws the kept
        // month's heading in that style.
        QCOMPARE(frmFgDate::instance(DateStyle(QStringLiteral("YYYY/MM/DD"), QStringLiteral("-"))), dlg);
        QCOMPARE(dlg->Label1()->text(), QStringLiteral("2005年 2月"));
        whenShown([](frmFgDate *d) {
            const QPoint cell = cellOf(d, 28);
            clickCell(d, cell.y(), cell.x());
        });
        QVERIFY(dlg->PickDate());
        // The pick uses the new style's "-" separator and Gregorian year: "2005-02-28".
        QCOMPARE(dlg->DATEPICKED, QStringLiteral("2005-02-28"));
    }

    void rowHeights_data()
    {
        QTest::addColumn<QDate>("month");
        // sharedBy is the number of rows expected to share the grid's height. February 2015 starts
        // on a Sunday and has 28 days, so it fills four week rows but is sized for five.
        QTest::addColumn<int>("sharedBy");
        QTest::newRow("Jan 2005, six rows") << QDate(2005, 1, 1) << 6;
        QTest::newRow("Feb 2015, four rows sized for five") << QDate(2015, 2, 1) << 5;
        QTest::newRow("Mar 2005, five rows") << QDate(2005, 3, 1) << 5;
    }

    void rowHeights()
    {
        QFETCH(QDate, month);
        QFETCH(int, sharedBy);
        frmFgDate *dlg = frmFgDate::instance(m_style);
        dlg->DoCalendar(month);
        GridView *view = dlg->fgCal();
        // The inner height leaves out the frame at the top and at the bottom.
        const int inner = view->height() - 2 * view->frameWidth();
        const int heading = view->horizontalHeader()->height();
        // Integer division, so any leftover pixels below the last row are not spread out.
        const int expected = (inner - heading) / sharedBy;
        // Only the rows sharing the height are on show.
        QCOMPARE(view->model()->rowCount(), sharedBy);
        for (int r = 0; r < sharedBy; ++r)
            QCOMPARE(view->rowHeight(r), expected);
        // Seven equal columns fill the grid's width.
        const int colWidth = view->columnWidth(0);
        QCOMPARE(view->columnWidth(6), colWidth);
        // Together with the next check, the column width is the inner width divided by seven and
        // rounded down: seven columns fit, and fewer than 7 px are left over.
        QVERIFY(7 * colWidth <= view->width() - 2 * view->frameWidth());
        QVERIFY(7 * colWidth > view->width() - 2 * view->frameWidth() - 7);
    }

    void closeButtonStartsAfresh()
    {
        // A QPointer shows whether closing the dialog destroyed it.
        QPointer<frmFgDate> old = frmFgDate::instance(m_style);
        old->DoCalendar(QDate(2004, 7, 4));
        // close() is used rather than Esc, because closing is the path that discards the dialog.
        whenShown([](frmFgDate *d) { d->close(); });
        QVERIFY(!old->PickDate());
        // Deletion is deferred, so the posted DeferredDelete events must run before the QPointer
        // can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        frmFgDate *fresh = frmFgDate::instance(m_style);
        // The new dialog starts on today's month, not the July 2004 the old one held.
        QCOMPARE(fresh->monthTag(), QStringLiteral("2005/03"));
    }

    void badReferenceDateIsReported()
    {
        RecordingUi ui;
        frmFgDate *dlg = frmFgDate::instance(m_style);
        dlg->DoCalendar(QDate(2005, 3, 12));
        // An unreadable reference date makes the next-month handler report an error naming
        // imgNext_Click, and the shown month stays March.
        dlg->lblDate()->setText(QStringLiteral("??"));
        QTest::mouseClick(dlg->imgNext(), Qt::LeftButton);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (imgNext_Click)")));
        QCOMPARE(dlg->monthTag(), QStringLiteral("2005/03"));
    }
};

QTEST_MAIN(tst_frmFgDate)
#include "tst_frmfgdate.moc"
