#pragma once

#include "foundation/DateStyle.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

class QLabel;
class QPushButton;
class QToolButton;

namespace hof {

template <class T> class SharedWindow;

class GridModel;
class GridView;

// The calendar picker: one month as a grid of weeks with buttons for the
// previous and next month. One instance, created on first use, hidden after
// each pick and keeping its month; closing it with the window's close
// button destroys it.
class frmFgDate : public QDialog
{
    Q_OBJECT
public:
    // The one picker, showing and returning dates in style from now on.
    static frmFgDate *instance(const DateStyle &style);

    // Shows the month of pvDate (today's when it is given but not a date;
    // the month last shown when it is omitted) and waits. True when a day
    // was picked; DATEPICKED then holds it in the display form.
    bool PickDate(const QVariant &pvDate = QVariant());
    // Lays out the month of date and highlights date's day.
    void DoCalendar(const QDate &date);

    // The picked date in the display form of the style it was opened with.
    QString DATEPICKED;

    // The shown month as "2005/03", and the picked date ("2005/03/07",
    // empty while nothing is picked).
    QString monthTag() const { return m_monthTag; }
    QString tag() const { return m_tag; }

    GridView *fgCal() const { return m_fgCal; }
    GridModel *calendar() const { return m_grid; }
    QLabel *Label1() const { return m_label1; }
    QLabel *lblDate() const { return m_lblDate; }
    QToolButton *imgPrev() const { return m_imgPrev; }
    QToolButton *imgNext() const { return m_imgNext; }
    QPushButton *cmdExit() const { return m_cmdExit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class SharedWindow<frmFgDate>;
    explicit frmFgDate(QWidget *parent = nullptr);
    void fgCal_Click(int row, int col);
    void moveMonth(int months, const QString &label);
    void useDateStyle(const DateStyle &style);

    GridModel *m_grid = nullptr;
    GridView *m_fgCal = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_lblDate = nullptr;
    QToolButton *m_imgPrev = nullptr;
    QToolButton *m_imgNext = nullptr;
    QPushButton *m_cmdExit = nullptr;
    DateStyle m_style;
    QString m_monthTag;
    QString m_tag;
    bool m_closedByUser = false;
};

} // namespace hof
