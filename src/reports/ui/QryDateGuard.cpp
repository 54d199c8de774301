#include "reports/ui/QryDateGuard.h"

#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/StatusMessage.h"
#include "foundation/ui/StatusPanel.h"
#include "foundation/ui/WindowHelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace hof {

namespace {

// The widget a mouse press at target gives the focus to, found as Qt finds
// it: the first enabled widget from target up to its window that takes the
// focus on a click.
QWidget *clickFocusTaker(QWidget *target)
{
    for (QWidget *w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

QryDateGuard::QryDateGuard(const DateStyle &style, QWidget *window, QLineEdit *dateB, QLineEdit *dateE,
                           QTabWidget *pages, QWidget *wayOut, StatusPanel *status)
    : m_style(style), m_window(window), m_dateB(dateB), m_dateE(dateE), m_pages(pages), m_wayOut(wayOut),
      m_status(status)
{
    connect(qApp, &QApplication::focusChanged, this, &QryDateGuard::onFocusChanged);
    qApp->installEventFilter(this);
}

QryDateGuard::~QryDateGuard()
{
    qApp->removeEventFilter(this);
}

QLineEdit *QryDateGuard::field(QObject *object) const
{
    if (object && (object == m_dateB || object == m_dateE))
        return static_cast<QLineEdit *>(object);
    return nullptr;
}

bool QryDateGuard::causesValidation(QWidget *target, QLineEdit *field) const
{
    if (!target || target->window() != m_window)
        return false;
    // The way out stays open whatever the date field holds.
    if (target == m_wayOut || m_wayOut->isAncestorOf(target))
        return false;
    if (target == field || field->isAncestorOf(target))
        return false;
    // A page change would hide the field with its text unchecked.
    QTabBar *tabs = m_pages->tabBar();
    if (target == tabs || tabs->isAncestorOf(target))
        return true;
    QWidget *taker = clickFocusTaker(target);
    return taker && taker != field;
}

bool QryDateGuard::validate(QLineEdit *field)
{
    const QString label = field == m_dateB ? QStringLiteral("fmHOF0318_txtQryDateB_Validate")
                                           : QStringLiteral("fmHOF0318_txtQryDateE_Validate");
    m_validating = true;
    bool accepted = true;
    try {
        const QString text = field->text().trimmed();
        if (!text.isEmpty()) {
            const QString saved = DBDateSave(m_style, dateAddSep(m_style, text));
            if (!saved.isEmpty() && IsDate(saved)) {
                field->setText(DateFieldText(m_style, saved));
            } else {
                accepted = false;
                SelAllText(field);
                DispElaMsg(*m_status, QStringLiteral("日期格式錯誤"));
            }
        }
    } catch (...) {
        accepted = true;
        ReportError(label);
    }
    m_validating = false;
    return accepted;
}

void QryDateGuard::onFocusChanged(QWidget *old, QWidget *now)
{
    if (m_restoringFocus || m_validating)
        return;
    m_refusedPressTarget = nullptr;
    QLineEdit *dateField = field(old);
    if (!dateField)
        return;
    // Leaving for another window (a message box, the calendar) or a page
    // change that already hid the field is not leaving the field.
    if (!now || now->window() != m_window || !dateField->isVisible())
        return;
    if (!causesValidation(now, dateField))
        return;
    if (validate(dateField))
        return;
    m_restoringFocus = true;
    dateField->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
    // When a mouse press moved the focus, that press arrives next, in this
    // same dispatch; a refusal by keyboard must not outlive it.
    m_refusedPressTarget = now;
    QTimer::singleShot(0, this, [this] { m_refusedPressTarget = nullptr; });
}

bool QryDateGuard::pressRefused(QWidget *receiver, QEvent::Type type)
{
    if (m_validating || receiver->window() != m_window)
        return false;
    QLineEdit *dateField = field(QApplication::focusWidget());
    if (!dateField)
        return false;
    const QPointer<QWidget> refused = std::exchange(m_refusedPressTarget, nullptr);
    if (refused && (receiver == refused || refused->isAncestorOf(receiver)))
        return true;
    if (!causesValidation(receiver, dateField))
        return false;
    if (type == QEvent::MouseButtonDblClick) {
        // The press before it would have taken the focus away had it been
        // allowed.
        return true;
    }
    // The page tabs take no focus: a click on one would hide the field
    // unchecked, so it is checked here.
    QTabBar *tabs = m_pages->tabBar();
    if (receiver == tabs || tabs->isAncestorOf(receiver))
        return !validate(dateField);
    return false;
}

bool QryDateGuard::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType())
        return pressRefused(static_cast<QWidget *>(watched), event->type());
    return false;
}

} // namespace hof
