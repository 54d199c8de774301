#pragma once

#include <QRect>

namespace hof {

// Window and print layouts are given in twips (1/1440 inch). On screen they
// become pixels at the screen's logical resolution, so a layout keeps its
// proportions to the text whatever scaling the desktop uses.
class Twips
{
public:
    // The primary screen's logical dots per inch; 96 without a screen (a
    // headless run or no GUI application).
    static qreal screenDpi();

    // pixels = twips × dpi / 1440, rounded to the nearest pixel.
    static int toPixels(int twips, qreal dpi = screenDpi());
    // twips = pixels × 1440 / dpi, rounded to the nearest twip.
    static int fromPixels(int pixels, qreal dpi = screenDpi());
    // A twips rectangle in pixels, its edges converted one by one so that
    // neighbouring areas meet on the screen exactly where they meet in the
    // design.
    static QRect toPixelRect(int x, int y, int w, int h);
};

} // namespace hof
