/*
 * A month calendar dialog shared program-wide through SharedWindow, used to pick one date.
 * PickDate optionally moves to the given date's month, runs the dialog modally, and on a pick
 * writes the date in the current DateStyle to DATEPICKED. DoCalendar rebuilds the GridModel for a
 * month: a fixed heading row, day numbers placed by CalendarMonth, row and column sizes that fill
 * the view, and the given day selected. The arrow buttons move the month from the date shown in
 * lblDate; a click or Enter on a day cell builds the date from m_monthTag and the day number,
 * stores it in m_tag and accepts. Errors raise Failure and are handed to ReportError.
 */
#include "foundation/ui/frmFgDate.h"

#include "foundation/CalendarMonth.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/GridView.h"
#include "foundation/ui/SharedWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace hof {

namespace {

// Window design, in twips.
constexpr int kWidth = 7050;
constexpr int kHeight = 5145;

int px(int twips)
{
    return Twips::toPixels(twips);
}

// &H00BBGGRR& as the design writes colours.
QColor bgr(quint32 value)
{
    // The lowest byte is red, the next green, the next blue: 0x00112233 gives red 0x33, green
    // 0x22, blue 0x11.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont tahoma(qreal points, bool bold)
{
    QFont f;
    // Tahoma is rarely installed outside Windows; a plain sans face keeps
    // the look, and the Chinese faces supply 年 and 月.
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Noto Sans CJK TC"), QStringLiteral("AR PL UMing TW")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QIcon arrowIcon(bool forward)
{
    const QSize size(40, 38);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The triangle points right when forward (tip at x 32 of 40, base at x 10), and is mirrored
    // otherwise (tip at 8, base at 30).
    const qreal tip = forward ? size.width() - 8 : 8;
    const qreal back = forward ? 10 : size.width() - 10;
    path.moveTo(tip, size.height() / 2.0);
    path.lineTo(back, 5);
    path.lineTo(back, size.height() - 5);
    path.closeSubpath();
    p.setPen(QPen(QColor(128, 96, 0), 2));
    p.setBrush(bgr(0x0000FFFF));
    p.drawPath(path);
    p.end();
    return QIcon(pixmap);
}

} // namespace

// The style is reapplied on every call, so each caller of the shared window gets the heading of
// its own calendar.
frmFgDate *frmFgDate::instance(const DateStyle &style)
{
    frmFgDate *window = SharedWindow<frmFgDate>::instance();
    window->useDateStyle(style);
    return window;
}

void frmFgDate::useDateStyle(const DateStyle &style)
{
    if (style == m_style)
        return;
    m_style = style;
    // The month on show keeps its days; only its heading names the year
    // differently.
    if (const std::optional<QDateTime> shown = ParseDateValue(m_lblDate->text()))
        m_label1->setText(CalendarMonth(shown->date()).heading(m_style.calendar()));
}

frmFgDate::frmFgDate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowTitle(QStringLiteral("選取日期"));
    setModal(true);
    setFixedSize(px(kWidth), px(kHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgr(0x00FF0000));
    setPalette(pal);

    m_imgPrev = new QToolButton(this);
    m_imgPrev->setObjectName(QStringLiteral("imgPrev"));
    m_imgNext = new QToolButton(this);
    m_imgNext->setObjectName(QStringLiteral("imgNext"));
    m_imgPrev->setGeometry(Twips::toPixelRect(60, 0, 600, 570));
    m_imgNext->setGeometry(Twips::toPixelRect(3420, 0, 600, 570));
    for (QToolButton *b : {m_imgPrev, m_imgNext}) {
        b->setAutoRaise(true);
        b->setIcon(arrowIcon(b == m_imgNext));
        b->setIconSize(b->size() - QSize(4, 4));
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_imgPrev->setToolTip(QStringLiteral("上個月"));
    m_imgNext->setToolTip(QStringLiteral("下個月"));

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(Twips::toPixelRect(690, 30, 2730, 465));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setFont(tahoma(18, true));
    m_label1->setAutoFillBackground(true);
    QPalette headingPal = m_label1->palette();
    headingPal.setColor(QPalette::Window, bgr(0x00FF0000));
    headingPal.setColor(QPalette::WindowText, bgr(0x0000FFFF));
    m_label1->setPalette(headingPal);

    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    m_lblDate->setGeometry(Twips::toPixelRect(4050, 210, 2100, 345));
    m_lblDate->setAlignment(Qt::AlignCenter);
    m_lblDate->setFont(tahoma(12, false));
    m_lblDate->setAutoFillBackground(true);
    QPalette datePal = m_lblDate->palette();
    datePal.setColor(QPalette::Window, bgr(0x00FFFF80));
    datePal.setColor(QPalette::WindowText, bgr(0x00FF00FF));
    m_lblDate->setPalette(datePal);

    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(Twips::toPixelRect(6150, 60, 885, 525));
    // Enter belongs to the calendar (it picks the day), never to this button.
    m_cmdExit->setAutoDefault(false);
    m_cmdExit->setDefault(false);
    m_cmdExit->setFocusPolicy(Qt::TabFocus);
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    m_grid = new GridModel(this);
    m_fgCal = new GridView(m_grid, this);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->setGeometry(Twips::toPixelRect(30, 570, 6975, 4455));
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setFont(tahoma(14, false));
    m_fgCal->horizontalHeader()->setFont(tahoma(12, true));
    m_fgCal->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets eventFilter take Enter on the grid before GridView handles it.
    m_fgCal->installEventFilter(this);
    connect(m_fgCal, &GridView::cellClicked, this, &frmFgDate::fgCal_Click);
    connect(m_imgPrev, &QToolButton::clicked, this,
            [this] { moveMonth(-1, QStringLiteral("imgPrev_Click")); });
    connect(m_imgNext, &QToolButton::clicked, this,
            [this] { moveMonth(1, QStringLiteral("imgNext_Click")); });

    // The current month is shown from construction, so the window has content even if PickDate
    // gets no date.
    DoCalendar(currentDate());
    m_fgCal->setFocus();
}

bool frmFgDate::PickDate(const QVariant &pvDate)
{
    bool result = false;
    try {
        // The window is reused between calls, so a tag or close flag from the previous pick must
        // not carry over.
        m_tag.clear();
        m_closedByUser = false;
        // An invalid QVariant keeps the month last shown; a value that does not parse falls back
        // to the current date.
        if (pvDate.isValid()) {
            const std::optional<QDateTime> date = ParseDateValue(pvDate);
            DoCalendar(date ? date->date() : currentDate());
        }
        m_fgCal->setFocus();
        exec();
        if (m_closedByUser) {
            // Closed with the window's close button: the next call starts
            // afresh on the current month.
            SharedWindow<frmFgDate>::forget(this);
            // Deletion waits for the event loop, so the members read below are still alive for the
            // rest of this call.
            deleteLater();
        }
        // An empty tag means no day was picked (Exit button or closed window), and the result
        // stays false.
        if (m_tag.isEmpty())
            return result;
        const std::optional<QDateTime> picked = ParseDateValue(m_tag);
        // The Failure is caught below, reported, and the call returns false.
        if (!picked)
            throw Failure(13, QStringLiteral("Type mismatch"));
        DATEPICKED = DateFieldText(m_style, picked->date());
        result = true;
        return result;
    } catch (...) {
        ReportError(QStringLiteral("frmFgDate_PickDate"));
        return result;
    }
}

void frmFgDate::DoCalendar(const QDate &date)
{
    try {
        // The Failure goes to the handler below, which turns redraw back on before reporting, so
        // the grid is not left frozen.
        if (!date.isValid())
            throw Failure(13, QStringLiteral("Type mismatch"));
        const CalendarMonth month(date);
        m_lblDate->setText(FormatDatePattern(date, QStringLiteral("YYYY/MM/DD")));

        // Redraw is off while the grid is rebuilt cell by cell; both the normal path and the error
        // path turn it back on.
        m_grid->setRedraw(false);
        m_grid->clear();
        m_grid->setFixedRows(1);
        m_grid->setFixedCols(0);
        m_grid->setRows(1 + CalendarMonth::kWeekRows);
        m_grid->setFormatString(CalendarMonth::headingFormat());
        // The month tag is kept, so a click can build the full date from the day number alone.
        m_monthTag = month.monthTag();

        for (int day = 1; day <= month.daysInMonth(); ++day)
            m_grid->setText(month.rowOf(day), month.colOf(day), QString::number(day));

        m_label1->setText(month.heading(m_style.calendar()));

        // Sizes from the space inside the grid's frame, so the columns and
        // the used rows fill it without scrolling.
        const int frame = m_fgCal->frameWidth();
        const int innerWidth = m_fgCal->width() - 2 * frame;
        const int innerHeight = m_fgCal->height() - 2 * frame;
        const int headingHeight = QFontMetrics(m_fgCal->horizontalHeader()->font()).height() + 8;
        // The remainder of the integer division stays blank at the right edge, e.g. 463 pixels
        // over 7 columns gives 66 each and 1 pixel spare.
        const int colWidth = innerWidth / CalendarMonth::kCols;
        const int rowHeight = month.weekRowHeight(innerHeight, headingHeight);
        // The model stores twips, so the pixel sizes go through Twips::fromPixels and back when
        // the view applies them.
        m_grid->setRowHeight(0, Twips::fromPixels(headingHeight));
        for (int c = 0; c < CalendarMonth::kCols; ++c)
            m_grid->setColWidth(c, Twips::fromPixels(colWidth));
        for (int r = 1; r <= CalendarMonth::kWeekRows; ++r)
            m_grid->setRowHeight(r, Twips::fromPixels(rowHeight));
        // Five rows share the height when the sixth is not needed; what the
        // division leaves over would show the sixth row's edge.
        m_grid->setRowHidden(CalendarMonth::kWeekRows, month.sizedRows() < CalendarMonth::kWeekRows);
        m_grid->setRedraw(true);

        // Selecting after redraw is back on makes the chosen day the grid's current cell, which
        // Enter later picks.
        m_grid->selectCell(month.rowOf(date.day()), month.colOf(date.day()));
    } catch (...) {
        m_grid->setRedraw(true);
        ReportError(QStringLiteral("DoCalendar"));
    }
}

void frmFgDate::fgCal_Click(int row, int col)
{
    try {
        // Clicks on the heading row and on empty cells (days outside the month) do nothing.
        if (row < m_grid->fixedRows())
            return;
        const QString day = m_grid->text(row, col).trimmed();
        if (day.isEmpty())
            return;
        bool ok = false;
        const int n = day.toInt(&ok);
        if (!ok)
            throw Failure(13, QStringLiteral("Type mismatch"));
        // The day is zero-padded to two digits, so day 5 is appended as "/05" after the month tag.
        const QString picked =
            m_monthTag + QLatin1Char('/') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        m_lblDate->setText(picked);
        m_tag = picked;
        // accept ends exec in PickDate, which then parses m_tag.
        accept();
    } catch (...) {
        ReportError(QStringLiteral("fgCal_Click"));
    }
}

void frmFgDate::moveMonth(int months, const QString &label)
{
    try {
        // The month moves from the date in lblDate, so the arrows step from whatever month
        // DoCalendar last showed.
        const std::optional<QDateTime> shown = ParseDateValue(m_lblDate->text());
        if (!shown)
            throw Failure(13, QStringLiteral("Type mismatch"));
        DoCalendar(CalendarMonth::moveMonth(shown->date(), months));
    } catch (...) {
        ReportError(label);
    }
}

bool frmFgDate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fgCal && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter acts as a click on the grid's current cell; returning true keeps the key from
            // GridView and from any default button.
            fgCal_Click(m_grid->row(), m_grid->col());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmFgDate::closeEvent(QCloseEvent *event)
{
    // The Exit button's reject hides the dialog without a close event, so only closing the window
    // itself marks the shared window for replacement.
    m_closedByUser = true;
    QDialog::closeEvent(event);
}

} // namespace hof
