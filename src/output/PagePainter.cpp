/*
 * Draws one display page in layers, each covering the ones before it: fills, pictures, grid lines,
 * then texts. The painter's state is saved on entry and restored on exit, and scale maps twips to
 * painter units. Full-width runs are gathered per font into glyph and position lists and drawn as
 * one glyph run per font. Runs the font entry cannot turn into glyphs go afterwards through
 * drawText. Condensed runs are drawn one at a time, each under its own horizontal scale.
 */
#include "output/PagePainter.h"

#include "output/DisplayPage.h"
#include "output/DocumentFonts.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hof {

void PagePainter::paint(const DisplayPage &pg, DocumentFonts &fonts, const std::vector<QImage> &images,
                        QPainter *painter, double scale, int lineTwips)
{
    painter->save();
    painter->scale(scale, scale);
    const QTransform &t = painter->transform();
    // The length of the transform's first column is device units per twip. The floor keeps the
    // division below finite at a zero scale. Example: scale 0.05 on an unscaled device gives 0.05,
    // so one pixel is 20 twips.
    const double deviceScale = std::max(1e-6, std::hypot(t.m11(), t.m12()));

    for (const DisplayPage::Fill &fill : pg.fills)
        painter->fillRect(fill.rect, QColor::fromRgba(fill.color));

    if (!pg.pics.empty()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const DisplayPage::Picture &pic : pg.pics)
            painter->drawImage(QRectF(pic.rect), images[size_t(pic.image)]);
    }

    if (!pg.grids.empty()) {
        // Thin lines stay one device pixel wide and crisp; thicker devices get half a point.
        const double width = std::max<double>(lineTwips, 1.0 / deviceScale);
        QPen pen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter->setPen(pen);
        // Without antialiasing, a one-pixel line lands on whole pixels instead of being smeared
        // over two.
        painter->setRenderHint(QPainter::Antialiasing, false);
        std::vector<QLineF> lines;
        for (const DisplayPage::Grid &g : pg.grids) {
            // Each grid becomes full-length lines at every listed y and x, from its first to its
            // last coordinate, so xs and ys must not be empty.
            const double x0 = g.xs.front(), x1 = g.xs.back();
            const double y0 = g.ys.front(), y1 = g.ys.back();
            for (int y : g.ys)
                lines.emplace_back(x0, y, x1, y);
            for (int x : g.xs)
                lines.emplace_back(x, y0, x, y1);
        }
        // All the page's grid lines go out in one call under the one pen.
        painter->drawLines(lines.data(), int(lines.size()));
    }

    if (!pg.runs.empty()) {
        painter->setPen(Qt::black);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        const size_t nfonts = fonts.size();
        // Built as the lists the glyph run takes, so they are handed over, not copied.
        std::vector<QList<quint32>> glyphs(nfonts);
        std::vector<QList<QPointF>> positions(nfonts);
        {
            // Each font's lists are reserved by the total length of its runs.
            std::vector<qsizetype> characters(nfonts, 0);
            for (const DisplayPage::Run &run : pg.runs)
                characters[run.font] += run.len;
            for (size_t f = 0; f < nfonts; ++f) {
                glyphs[f].reserve(characters[f]);
                positions[f].reserve(characters[f]);
            }
        }
        std::vector<const DisplayPage::Run *> shaped;    // texts the glyph runs cannot take
        std::vector<const DisplayPage::Run *> condensed; // drawn one by one, each with its own scale
        for (const DisplayPage::Run &run : pg.runs) {
            if (run.condense != DisplayPage::kFullWidth) {
                condensed.push_back(&run);
                continue;
            }
            const QChar *text = pg.strings[run.str].constData() + run.off;
            // On success the run's glyphs, placed at the run's x and y, join its font's lists. On
            // failure the run is left to the text painter.
            if (!fonts[run.font].appendGlyphs(text, run.len, run.x, run.y, glyphs[run.font],
                                              positions[run.font]))
                shaped.push_back(&run);
        }
        for (size_t f = 0; f < nfonts; ++f) {
            if (glyphs[f].empty())
                continue;
            // Positions are absolute page coordinates, so the glyph run is drawn at the origin.
            QGlyphRun glyphRun;
            glyphRun.setRawFont(fonts[f].rawFont());
            glyphRun.setGlyphIndexes(glyphs[f]);
            glyphRun.setPositions(positions[f]);
            painter->drawGlyphRun(QPointF(0, 0), glyphRun);
        }
        // The font is set only when it changes. Starting at -1, the first run always sets it.
        int current = -1;
        for (const DisplayPage::Run *run : shaped) {
            if (run->font != current) {
                current = run->font;
                painter->setFont(fonts[run->font].font);
            }
            const QString &s = pg.strings[run->str];
            painter->drawText(QPointF(run->x, run->y),
                              QString::fromRawData(s.constData() + run->off, run->len));
        }
        for (const DisplayPage::Run *run : condensed) {
            FontEntry &font = fonts[run->font];
            const QChar *text = pg.strings[run->str].constData() + run->off;
            painter->save();
            // Translating first puts the run's start at the origin, so scaling squeezes the glyphs
            // without moving the run's x. Example: a condense of half kFullWidth draws the text at
            // half its width.
            painter->translate(run->x, run->y);
            painter->scale(double(run->condense) / DisplayPage::kFullWidth, 1.0);
            QList<quint32> g;
            QList<QPointF> at;
            // Glyphs are placed from 0,0 because the translation already holds the run's position.
            if (font.appendGlyphs(text, run->len, 0, 0, g, at)) {
                QGlyphRun glyphRun;
                glyphRun.setRawFont(font.rawFont());
                glyphRun.setGlyphIndexes(g);
                glyphRun.setPositions(at);
                painter->drawGlyphRun(QPointF(0, 0), glyphRun);
            } else {
                painter->setFont(font.font);
                painter->drawText(QPointF(0, 0), QString::fromRawData(text, run->len));
            }
            // Undoes this run's translate and scale before the next run.
            painter->restore();
        }
    }
    // Matches the save on entry, so the caller's transform and pen come back unchanged.
    painter->restore();
}

} // namespace hof
