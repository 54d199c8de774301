#pragma once

#include "foundation/DateStyle.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QTabWidget;
class QWidget;

namespace hof {

class StatusPanel;

// The check of the material page's query dates (txtQryDateB, txtQryDateE):
// the focus may leave a field only with a date in it, or nothing. It watches
// every focus move and every mouse press of the program, since a press gives
// the focus to the widget under the mouse before anything else sees it; a
// refused move puts the focus back and swallows the press that tried it. A
// page change, which would hide the field with its text unchecked, is
// checked too. The way out (the status strip with 結束) stays open whatever
// the field holds.
//
// The window owns it and destroys it before its own controls, so it never
// sees a control that is gone.
class QryDateGuard : public QObject
{
    Q_OBJECT
public:
    // Dates are read and written back in style.
    QryDateGuard(const DateStyle &style, QWidget *window, QLineEdit *dateB, QLineEdit *dateE,
                 QTabWidget *pages, QWidget *wayOut, StatusPanel *status);
    ~QryDateGuard() override;

    // One of the query date fields, or null.
    QLineEdit *field(QObject *object) const;
    // Checks the field's text and writes a good date back in display form;
    // false (the text selected, a message in the status panel) when the
    // focus must stay.
    bool validate(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool causesValidation(QWidget *target, QLineEdit *field) const;
    void onFocusChanged(QWidget *old, QWidget *now);
    bool pressRefused(QWidget *receiver, QEvent::Type type);

    DateStyle m_style;
    QWidget *m_window;
    QLineEdit *m_dateB;
    QLineEdit *m_dateE;
    QTabWidget *m_pages;
    QWidget *m_wayOut;
    StatusPanel *m_status;
    // Set while the focus is put back into a rejected field, so that move
    // does not validate anything itself.
    bool m_restoringFocus = false;
    bool m_validating = false;
    // The widget whose taking of the focus was just refused: the mouse
    // press that tried it is not delivered.
    QPointer<QWidget> m_refusedPressTarget;
};

} // namespace hof
