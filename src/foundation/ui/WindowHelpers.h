#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QLineEdit;
class QWidget;

namespace hof {

// Height of the strip both placement routines keep free at the bottom of
// the screen, in twips.
inline constexpr int kScreenBottomStripTwips = 375;

// Selects the whole text, so the next keystroke replaces it.
void SelAllText(QLineEdit *field);

// Enter, Return and Down move the focus on to the next control in the tab
// order, Up back to the previous one; other keys do nothing. The key event
// itself is left to its handler either way. active is the widget that got
// the key (its window's focus widget receives the Tab).
void KeyDownToTab(int key, QWidget *active);

// Placement on the primary screen's available area. A window larger than
// the screen gets negative coordinates: there is no clamping. Failures (no
// screen, no window) leave the window where it is.
void FormToBottomRight(QWidget *window);
void FormToCenter(QWidget *window);

// The positions the two routines compute, for a screen area and a window's
// outer size, with the bottom strip in pixels.
QPoint FormToBottomRightPos(const QRect &screen, const QSize &window, int stripPixels);
QPoint FormToCenterPos(const QRect &screen, const QSize &window, int stripPixels);

} // namespace hof
