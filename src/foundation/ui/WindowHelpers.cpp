/*
 * Window placement and Enter-as-Tab helpers. place() reads the primary screen's available area,
 * takes the outer frame size of the window's top-level widget, and moves it to the point one of
 * the two position functions computes, with the bottom strip converted from twips to pixels.
 * KeyDownToTab turns navigation keys into a synthetic Tab or Shift+Backtab press and release sent
 * to the focused widget.
 */
#include "foundation/ui/WindowHelpers.h"

#include "foundation/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace hof {

namespace {

// Returns false when there is no primary screen or its available area is invalid; the caller then
// leaves the window alone.
bool primaryArea(QRect *area)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    *area = screen->availableGeometry();
    return area->isValid();
}

void place(QWidget *window, QPoint (*compute)(const QRect &, const QSize &, int))
{
    // Placement is a nicety: whatever goes wrong, the window stays put.
    if (!window)
        return;
    QRect area;
    if (!primaryArea(&area))
        return;
    // The top-level window is moved, using its frame size with decorations, so passing any child
    // widget places its whole window.
    const QWidget *top = window->window();
    const QSize outer = top->frameGeometry().size();
    window->window()->move(compute(area, outer, Twips::toPixels(kScreenBottomStripTwips)));
}

} // namespace

void SelAllText(QLineEdit *field)
{
    field->setSelection(0, int(field->text().size()));
}

void KeyDownToTab(int key, QWidget *active)
{
    bool forward = true;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        break;
    case Qt::Key_Up:
        forward = false;
        break;
    default:
        return;
    }
    // The focus widget of active's window comes first, then the application's focus widget; active
    // itself is the last fallback.
    QWidget *target = active ? active->window()->focusWidget() : QApplication::focusWidget();
    if (!target)
        target = active;
    if (!target)
        return;
    // A real Tab keystroke, so the window's own tab handling (and any
    // widget that wants Tab for itself) decides where the focus goes.
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(target, &release);
}

QPoint FormToBottomRightPos(const QRect &screen, const QSize &window, int stripPixels)
{
    // For an area at 0,0 of 1920x1040, a 400x300 window and a 25-pixel strip this gives (1520,
    // 715).
    return QPoint(screen.x() + screen.width() - window.width(),
                  screen.y() + screen.height() - window.height() - stripPixels);
}

QPoint FormToCenterPos(const QRect &screen, const QSize &window, int stripPixels)
{
    // With the same numbers: x = (1920-400)/2 = 760, y = (1040-300-25)/2 = 357, the half pixel
    // dropped by integer division.
    return QPoint(screen.x() + (screen.width() - window.width()) / 2,
                  screen.y() + (screen.height() - window.height() - stripPixels) / 2);
}

void FormToBottomRight(QWidget *window)
{
    place(window, &FormToBottomRightPos);
}

void FormToCenter(QWidget *window)
{
    place(window, &FormToCenterPos);
}

} // namespace hof
