#pragma once

#include <QImage>

#include <vector>

class QPainter;

namespace hof {

class DocumentFonts;
struct DisplayPage;

// Draws a page's display items with a painter: the one drawing routine of
// the preview, the printer and PDF. Fills first, then pictures, grid lines
// and texts; texts whose characters the face has go out as one glyph run per
// font, the rest through the text painter.
class PagePainter
{
public:
    // One twip becomes `scale` painter units; lines are lineTwips wide but
    // never thinner than one device pixel.
    static void paint(const DisplayPage &page, DocumentFonts &fonts, const std::vector<QImage> &images,
                      QPainter *painter, double scale, int lineTwips);
};

} // namespace hof
