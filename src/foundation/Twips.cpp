/*
 * Converts between twips and pixels at a given dpi or the primary screen's logical dpi, rounding
 * to the nearest unit and using 96 dpi when no usable screen or GUI application exists.
 */
#include "foundation/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace hof {

qreal Twips::screenDpi()
{
    // qGuiApp would blindly cast a plain QCoreApplication; batch runs have one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96.0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const qreal dpi = screen->logicalDotsPerInch();
    return dpi > 0 ? dpi : 96.0;
}

int Twips::toPixels(int twips, qreal dpi)
{
    // Example: 1440 twips at 120 dpi gives 120 px; 15 twips at 96 dpi gives 1 px.
    return int(std::lround(twips * dpi / 1440.0));
}

int Twips::fromPixels(int pixels, qreal dpi)
{
    if (dpi <= 0)
        dpi = 96.0;
    return int(std::lround(pixels * 1440.0 / dpi));
}

QRect Twips::toPixelRect(int x, int y, int w, int h)
{
    // At 96 dpi, x=0 w=1440 ends on pixel 95, and a neighbour at x=1440 starts on pixel 96.
    return QRect(QPoint(toPixels(x), toPixels(y)), QPoint(toPixels(x + w) - 1, toPixels(y + h) - 1));
}

} // namespace hof
