#include "output/ReportDocument.h"

#include "foundation/Failure.h"
#include "foundation/OutputFile.h"
#include "output/ReportFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace hof {

QColor vbColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

// One font of the document with the metrics layout needs. Character widths
// are cached per code unit: the reports print the same few hundred characters
// over and over, and summing cached advances is a hundred times cheaper than
// measuring each string.
struct FontEntry
{
    QString name;
    int sizeTwips = 0;
    bool bold = false;
    QFont font;
    QFontMetricsF metrics;
    double ascent = 0;
    double descent = 0;
    double height = 0;
    std::vector<float> advances;     // per UTF-16 code unit; negative = not measured yet
    QHash<uint, float> wideAdvances; // characters outside the basic plane
    int index = 0;                   // place in the document's font list
    int latin = -1;                  // font for texts of Latin letters and digits only, -1 = this one

    // Glyphs for painting: texts of characters the face has are drawn as
    // glyph runs, one per font and page, instead of being shaped cell by
    // cell; that is most of the painting time of a table page.
    QRawFont raw;
    bool rawLoaded = false;
    std::vector<quint32> glyphs; // per UTF-16 code unit; kNoGlyph = not in the face
    static constexpr quint32 kUnknown = 0xFFFFFFFFu;
    static constexpr quint32 kNoGlyph = 0xFFFFFFFEu;

    FontEntry(const QString &n, int size, bool b)
        : name(n), sizeTwips(size), bold(b), font(ReportFonts::reportFont(n, size, b)), metrics(font)
    {
        ascent = metrics.ascent();
        descent = metrics.descent();
        height = std::ceil(ascent + descent);
    }

    float advance(QChar c)
    {
        if (advances.empty())
            advances.assign(0x10000, -1.0f);
        float &a = advances[c.unicode()];
        if (a < 0)
            a = float(metrics.horizontalAdvance(c));
        return a;
    }

    float advancePair(QChar high, QChar low)
    {
        const uint ucs4 = QChar::surrogateToUcs4(high, low);
        auto it = wideAdvances.find(ucs4);
        if (it != wideAdvances.end())
            return *it;
        const QChar pair[2] = {high, low};
        const float a = float(metrics.horizontalAdvance(QString(pair, 2)));
        wideAdvances.insert(ucs4, a);
        return a;
    }

    // Appends the glyphs and positions of a text starting at (x, y); false,
    // with nothing appended, when the face lacks a character.
    bool appendGlyphs(const QChar *s, qsizetype n, double x, double y, QList<quint32> &outGlyphs,
                      QList<QPointF> &outPositions)
    {
        if (!rawLoaded) {
            rawLoaded = true;
            // Synthesised bold is left to the text painter.
            if (!bold)
                raw = QRawFont::fromFont(font);
        }
        if (!raw.isValid())
            return false;
        if (glyphs.empty())
            glyphs.assign(0x10000, kUnknown);
        const qsizetype mark = outGlyphs.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            quint32 &g = glyphs[c.unicode()];
            if (g == kUnknown) {
                g = kNoGlyph;
                if (!c.isSurrogate() && raw.supportsCharacter(c)) {
                    const QList<quint32> found = raw.glyphIndexesForString(QString(c));
                    if (!found.isEmpty() && found.front() != 0)
                        g = found.front();
                }
            }
            if (g == kNoGlyph) {
                outGlyphs.resize(mark);
                outPositions.resize(mark);
                return false;
            }
            if (c != QLatin1Char(' ')) {
                outGlyphs.push_back(g);
                outPositions.emplace_back(x, y);
            }
            x += advance(c);
        }
        return true;
    }

    double width(const QChar *s, qsizetype n)
    {
        double w = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
                w += advancePair(c, s[i + 1]);
                ++i;
            } else {
                w += advance(c);
            }
        }
        return w;
    }
};

struct ColumnSpec
{
    int width = 0;
    char align = '<';
};

struct TableFormat
{
    std::vector<ColumnSpec> cols;
    std::vector<int> edges; // 0, w0, w0+w1, ...
    int width = 0;
};

// Display items, all in twips.
struct Run
{
    quint32 str = 0; // index into the page's strings
    quint32 off = 0;
    quint32 len = 0;
    qint32 x = 0;
    qint32 y = 0; // baseline
    qint32 w = 0;
    quint16 font = 0;
};

struct Fill
{
    QRect rect;
    QRgb color = 0;
};

struct Grid
{
    std::vector<int> xs;
    std::vector<int> ys;
    const TableFormat *format = nullptr; // identity of the columns the block was made for
};

struct Pic
{
    QRect rect;
    int image = 0;
};

struct Page
{
    std::vector<QString> strings;
    std::vector<Run> runs;
    std::vector<Fill> fills;
    std::vector<Grid> grids;
    std::vector<Pic> pics;
};

// A piece of a text that fits on one line.
struct LineSpan
{
    qsizetype off = 0;
    qsizetype len = 0;
    double width = 0;
};

struct CellLine
{
    int col = 0;
    int font = 0;
    int line = 0;  // line number within the cell
    int lines = 0; // lines of the cell
    LineSpan span;
};

bool isAscii(const QChar *s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (s[i].unicode() >= 0x80)
            return false;
    return true;
}

bool breaksAround(QChar c)
{
    // Chinese, Japanese and Korean text may break between any two characters.
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace

struct ReportDocument::Private
{
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int marginLeft = 720;
    int marginTop = 1440;
    int marginRight = 720;
    int marginBottom = 1440;

    QString fontName = QStringLiteral("標楷體");
    double fontSize = 10;
    bool fontBold = false;
    int fontIndex = -1; // -1: resolve on next use
    std::vector<std::unique_ptr<FontEntry>> fonts;

    int textAlign = taLeftTop;
    int currentX = 0;
    int currentY = 0;
    QChar colSep = QLatin1Char('|');
    QChar rowSep = QLatin1Char(';');
    int tableBorder = tbAll;
    int pageColumns = 1;

    bool docOpen = false;
    std::vector<Page> pages;
    std::vector<QImage> images;
    int page = 0; // index of the page receiving the flow
    int column = 0;
    int sectionTop = 0; // where the page columns of this page begin
    int pageMaxY = 0;   // lowest point the flow reached on this page
    bool fresh = true;  // nothing printed yet in this column

    int overlayPage = -1;
    int savedX = 0;
    int savedY = 0;

    // The table being printed.
    struct
    {
        bool open = false;
        int page = -1;
        int column = -1;
        int endY = 0;
        QString header;
        QColor headerShade;
        std::shared_ptr<TableFormat> headerFormat;
    } table;

    QHash<QString, std::shared_ptr<TableFormat>> formats;
    QString lastFormatText;
    QChar lastFormatColSep, lastFormatRowSep;
    std::shared_ptr<TableFormat> lastFormat;

    std::vector<CellLine> cellLines; // scratch, reused for every row
    size_t gridRowsHint = 0;         // longest grid block so far: rows a new block reserves
    std::vector<LineSpan> spans;     // scratch

    std::function<void()> endDocHandler;
    quint64 generation = 0;
    int previewPage = 1;
    int zoom = 100;
    QString title;

    int pageW() const
    {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        const int w = int(std::lround(mm.width() * 1440.0 / 25.4));
        const int h = int(std::lround(mm.height() * 1440.0 / 25.4));
        return orientation == QPageLayout::Landscape ? std::max(w, h) : std::min(w, h);
    }
    int pageH() const
    {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        const int w = int(std::lround(mm.width() * 1440.0 / 25.4));
        const int h = int(std::lround(mm.height() * 1440.0 / 25.4));
        return orientation == QPageLayout::Landscape ? std::min(w, h) : std::max(w, h);
    }
    int bottomLimit() const { return pageH() - marginBottom; }

    // Horizontal extent of the column receiving output; an overlay draws on
    // the whole page between the margins.
    int columnCount() const { return overlayPage >= 0 ? 1 : pageColumns; }
    int columnWidth() const
    {
        const int n = columnCount();
        const int usable = pageW() - marginLeft - marginRight;
        return std::max(1, (usable - (n - 1) * kColumnGap) / n);
    }
    int columnLeft() const
    {
        const int c = overlayPage >= 0 ? 0 : column;
        return marginLeft + c * (columnWidth() + kColumnGap);
    }
    int columnRight() const { return columnLeft() + columnWidth(); }

    Page &target() { return pages[size_t(overlayPage >= 0 ? overlayPage : page)]; }

    FontEntry &font()
    {
        if (fontIndex < 0) {
            const int size = int(std::lround(fontSize * 20.0));
            for (size_t i = 0; i < fonts.size(); ++i) {
                const FontEntry &f = *fonts[i];
                if (f.sizeTwips == size && f.bold == fontBold && f.name == fontName) {
                    fontIndex = int(i);
                    break;
                }
            }
            if (fontIndex < 0) {
                fontIndex = addFont(fontName, size, fontBold);
                // The Kai and Ming faces draw Latin digits like a typewriter;
                // numbers and Latin-only texts take the Noto serif face instead.
                const QString first = ReportFonts::families(fontName).value(0);
                if (first.startsWith(QStringLiteral("AR PL ")))
                    fonts[size_t(fontIndex)]->latin =
                        addFont(QStringLiteral("Noto Serif CJK TC"), size, fontBold);
            }
        }
        return *fonts[size_t(fontIndex)];
    }

    int addFont(const QString &name, int sizeTwips, bool bold)
    {
        fonts.push_back(std::make_unique<FontEntry>(name, sizeTwips, bold));
        fonts.back()->index = int(fonts.size() - 1);
        return fonts.back()->index;
    }

    // The font a text is drawn in: the Latin companion for Latin-only texts.
    FontEntry &fontFor(FontEntry &f, const QChar *s, qsizetype n)
    {
        if (f.latin >= 0 && isAscii(s, n))
            return *fonts[size_t(f.latin)];
        return f;
    }

    void ensureOpen()
    {
        if (!docOpen && overlayPage < 0)
            startDoc();
    }

    void startDoc()
    {
        pages.clear();
        pages.emplace_back();
        images.clear();
        page = 0;
        column = 0;
        overlayPage = -1;
        currentY = marginTop;
        sectionTop = marginTop;
        pageMaxY = marginTop;
        fresh = true;
        table.open = false;
        docOpen = true;
        ++generation;
        currentX = columnLeft();
        previewPage = 1;
    }

    // Pages of one report hold about as many items as the page before, and
    // the stamping adds a few: sizing the new page's lists after the last one
    // saves growing them item by item, which was a good part of layout time.
    void newPage()
    {
        Page next;
        if (!pages.empty()) {
            const Page &last = pages.back();
            constexpr size_t kStampSlack = 16;
            next.runs.reserve(last.runs.size() + kStampSlack);
            next.strings.reserve(last.strings.size() + kStampSlack);
            next.fills.reserve(last.fills.size());
            next.grids.reserve(last.grids.size());
        }
        pages.push_back(std::move(next));
    }

    void nextColumn()
    {
        if (column + 1 < pageColumns) {
            ++column;
            currentY = sectionTop;
        } else {
            newPage();
            page = int(pages.size()) - 1;
            column = 0;
            sectionTop = marginTop;
            pageMaxY = marginTop;
            currentY = marginTop;
        }
        currentX = columnLeft();
        fresh = true;
    }

    // Moves to the next column or page when `height` does not fit below the
    // print position; a fresh column takes anything, however tall.
    bool breakIfNeeded(int top, int height)
    {
        if (overlayPage >= 0)
            return false;
        if (top + height <= bottomLimit())
            return false;
        if (fresh && currentY <= sectionTop)
            return false;
        nextColumn();
        return true;
    }

    void reached(int y)
    {
        if (overlayPage < 0) {
            pageMaxY = std::max(pageMaxY, y);
            fresh = false;
        }
    }

    // Greedy line breaking: at blanks, between Chinese characters, and inside
    // a word only when the word alone is wider than the line.
    void wrap(const QString &s, qsizetype off, qsizetype len, double maxWidth, FontEntry &f,
              std::vector<LineSpan> &out)
    {
        out.clear();
        const QChar *p = s.constData();
        const qsizetype end = off + len;
        qsizetype lineStart = off;
        qsizetype i = off;
        double w = 0;             // width of lineStart..i
        double wTrim = 0;         // the same without trailing blanks
        qsizetype trimEnd = off;  // end of the last non-blank character
        qsizetype lastBreak = -1; // where the next line could start
        qsizetype breakEnd = off; // end of the text before lastBreak, blanks trimmed
        double widthAtBreak = 0;
        auto newLine = [&](qsizetype start) {
            lineStart = start;
            while (lineStart < end && p[lineStart] == QLatin1Char(' '))
                ++lineStart;
            i = lineStart;
            w = wTrim = 0;
            trimEnd = lineStart;
            lastBreak = -1;
        };
        while (i < end) {
            const QChar c = p[i];
            if (c == QLatin1Char('\n')) {
                out.push_back({lineStart, trimEnd - lineStart, wTrim});
                newLine(i + 1);
                continue;
            }
            if (c == QLatin1Char('\r')) {
                ++i;
                continue;
            }
            const bool pair = c.isHighSurrogate() && i + 1 < end && p[i + 1].isLowSurrogate();
            const double a = pair ? f.advancePair(c, p[i + 1]) : f.advance(c);
            if (c != QLatin1Char(' ') && i > lineStart && w + a > maxWidth) {
                if (lastBreak > lineStart) {
                    out.push_back({lineStart, breakEnd - lineStart, widthAtBreak});
                    newLine(lastBreak);
                } else {
                    out.push_back({lineStart, i - lineStart, w});
                    newLine(i);
                }
                continue;
            }
            if (breaksAround(c) && i > lineStart) {
                lastBreak = i;
                breakEnd = trimEnd;
                widthAtBreak = wTrim;
            }
            w += a;
            i += pair ? 2 : 1;
            if (c != QLatin1Char(' ')) {
                wTrim = w;
                trimEnd = i;
            }
            // Lists such as the chosen store ids break after their commas.
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || breaksAround(c)) {
                lastBreak = i;
                breakEnd = trimEnd;
                widthAtBreak = wTrim;
            }
        }
        if (lineStart < end || out.empty() || (len > 0 && p[end - 1] == QLatin1Char('\n')))
            out.push_back({lineStart, trimEnd - lineStart, wTrim});
    }

    std::shared_ptr<TableFormat> parseFormat(const QString &text)
    {
        if (lastFormat && lastFormatColSep == colSep && lastFormatRowSep == rowSep && text == lastFormatText)
            return lastFormat;
        const QString key = QString(colSep) + QString(rowSep) + text;
        auto it = formats.find(key);
        std::shared_ptr<TableFormat> fmt;
        if (it != formats.end()) {
            fmt = *it;
        } else {
            fmt = std::make_shared<TableFormat>();
            QString body = text;
            while (!body.isEmpty() && body.endsWith(rowSep))
                body.chop(1);
            // Only the first row of a format counts.
            const qsizetype rs = body.indexOf(rowSep);
            if (rs >= 0)
                body.truncate(rs);
            const QStringList specs = body.split(colSep);
            fmt->edges.push_back(0);
            for (const QString &raw : specs) {
                ColumnSpec spec;
                QString s = raw.trimmed();
                while (!s.isEmpty() && !s.at(0).isDigit()) {
                    const QChar c = s.at(0);
                    if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('^'))
                        spec.align = char(c.unicode());
                    s.remove(0, 1);
                }
                bool ok = false;
                const int width = s.toInt(&ok);
                spec.width = ok && width > 0 ? width : 1440;
                fmt->cols.push_back(spec);
                fmt->width += spec.width;
                fmt->edges.push_back(fmt->width);
            }
            formats.insert(key, fmt);
        }
        lastFormat = fmt;
        lastFormatText = text;
        lastFormatColSep = colSep;
        lastFormatRowSep = rowSep;
        return fmt;
    }

    int tableLeft(const TableFormat &fmt) const
    {
        const int left = columnLeft();
        const int room = columnWidth();
        switch (textAlign % 3) {
        case 1:
            return fmt.width >= room ? left : left + (room - fmt.width) / 2;
        case 2:
            return fmt.width >= room ? left : left + room - fmt.width;
        default:
            return left;
        }
    }

    // Lays out one row of cells into cellLines; returns its height.
    int measureRow(const QString &s, qsizetype off, qsizetype len, const TableFormat &fmt, FontEntry &f)
    {
        cellLines.clear();
        const QChar *p = s.constData();
        const qsizetype end = off + len;
        qsizetype cellStart = off;
        int maxLines = 1;
        const int ncols = int(fmt.cols.size());
        for (int col = 0; col < ncols && cellStart <= end; ++col) {
            qsizetype cellEnd = cellStart;
            while (cellEnd < end && p[cellEnd] != colSep)
                ++cellEnd;
            if (cellEnd > cellStart) {
                const double room = std::max(1, fmt.cols[size_t(col)].width - 2 * kCellPadX);
                FontEntry &cf = fontFor(f, p + cellStart, cellEnd - cellStart);
                const double w = cf.width(p + cellStart, cellEnd - cellStart);
                if (w <= room &&
                    !QStringView(p + cellStart, cellEnd - cellStart).contains(QLatin1Char('\n'))) {
                    cellLines.push_back({col, cf.index, 0, 1, {cellStart, cellEnd - cellStart, w}});
                } else {
                    wrap(s, cellStart, cellEnd - cellStart, room, cf, spans);
                    const int n = int(spans.size());
                    for (int i = 0; i < n; ++i)
                        cellLines.push_back({col, cf.index, i, n, spans[size_t(i)]});
                    maxLines = std::max(maxLines, n);
                }
            }
            cellStart = cellEnd + 1;
        }
        return int(std::ceil(maxLines * f.height)) + 2 * kCellPadY;
    }

    quint32 storeString(Page &pg, const QString &s)
    {
        if (!pg.strings.empty() && pg.strings.back().constData() == s.constData() &&
            pg.strings.back().size() == s.size())
            return quint32(pg.strings.size() - 1);
        pg.strings.push_back(s);
        return quint32(pg.strings.size() - 1);
    }

    // Puts the measured row (cellLines) on the target page at (x, y).
    void emitRow(const QString &s, const TableFormat &fmt, int x, int y, int height, const QColor &shade,
                 FontEntry &f)
    {
        Page &pg = target();
        if (shade.isValid())
            pg.fills.push_back({QRect(x, y, fmt.width, height), shade.rgba()});
        if (tableBorder != tbNone) {
            Grid *g = pg.grids.empty() ? nullptr : &pg.grids.back();
            if (g && g->format == &fmt && g->xs.front() == x && g->ys.back() == y) {
                g->ys.push_back(y + height);
                gridRowsHint = std::max(gridRowsHint, g->ys.size());
            } else {
                Grid ng;
                ng.format = &fmt;
                ng.xs.reserve(fmt.edges.size());
                for (int e : fmt.edges)
                    ng.xs.push_back(x + e);
                ng.ys.reserve(std::max<size_t>(2, gridRowsHint));
                ng.ys.push_back(y);
                ng.ys.push_back(y + height);
                pg.grids.push_back(std::move(ng));
            }
        }
        if (!cellLines.empty()) {
            const quint32 si = storeString(pg, s);
            const int rowLines = (height - 2 * kCellPadY + 1) / std::max(1, int(f.height));
            for (const CellLine &cl : cellLines) {
                if (cl.span.len == 0)
                    continue;
                const ColumnSpec &spec = fmt.cols[size_t(cl.col)];
                const int cellLeft = x + fmt.edges[size_t(cl.col)];
                double tx;
                switch (spec.align) {
                case '>':
                    tx = cellLeft + spec.width - kCellPadX - cl.span.width;
                    break;
                case '^':
                    tx = cellLeft + (spec.width - cl.span.width) / 2.0;
                    break;
                default:
                    tx = cellLeft + kCellPadX;
                }
                const double shift = (std::max(rowLines, cl.lines) - cl.lines) * f.height / 2.0;
                const double base = y + kCellPadY + shift + cl.line * f.height + f.ascent;
                pg.runs.push_back({si, quint32(cl.span.off), quint32(cl.span.len), qint32(std::lround(tx)),
                                   qint32(std::lround(base)), qint32(std::lround(cl.span.width)),
                                   quint16(cl.font)});
            }
        }
    }

    // Prints the rows of the first n characters of a header or body text (an
    // empty text is one empty row). Body rows that move to a new column or
    // page get the table's heading above them; a header row is kept together
    // with the next row. The pages keep the caller's text itself, shared
    // with whoever else holds it, not a copy of the part printed.
    void printRows(const QString &text, qsizetype n, const TableFormat &fmt, const QColor &shade,
                   bool repeatHeading, bool keepWithNext)
    {
        FontEntry &f = font();
        const QChar *p = text.constData();
        qsizetype start = 0;
        do {
            qsizetype end = start;
            while (end < n && p[end] != rowSep)
                ++end;
            int h = measureRow(text, start, end - start, fmt, f);
            int need = h;
            if (keepWithNext)
                need += int(std::ceil(f.height)) + 2 * kCellPadY;
            if (breakIfNeeded(currentY, need) && repeatHeading) {
                printHeading();
                h = measureRow(text, start, end - start, fmt, f);
            }
            emitRow(text, fmt, tableLeft(fmt), currentY, h, shade, f);
            currentY += h;
            reached(currentY);
            keepWithNext = false;
            start = end + 1;
        } while (start <= n);
    }

    void printHeading()
    {
        if (table.header.isEmpty() || !table.headerFormat)
            return;
        printRows(table.header, table.header.size(), *table.headerFormat, table.headerShade, false, false);
    }
};

ReportDocument::ReportDocument(const QPageSize &pageSize) : d(std::make_unique<Private>())
{
    d->pageSize = pageSize.isValid() ? pageSize : QPageSize(QPageSize::A4);
    d->currentY = d->marginTop;
    d->currentX = d->marginLeft;
}

ReportDocument::~ReportDocument() = default;

QPageSize ReportDocument::pageSize() const
{
    return d->pageSize;
}

void ReportDocument::setPageSize(const QPageSize &size)
{
    if (size.isValid())
        d->pageSize = size;
}

QPageLayout::Orientation ReportDocument::orientation() const
{
    return d->orientation;
}

void ReportDocument::setOrientation(QPageLayout::Orientation orientation)
{
    d->orientation = orientation;
}

int ReportDocument::pageWidth() const
{
    return d->pageW();
}

int ReportDocument::pageHeight() const
{
    return d->pageH();
}

int ReportDocument::marginLeft() const
{
    return d->marginLeft;
}
int ReportDocument::marginTop() const
{
    return d->marginTop;
}
int ReportDocument::marginRight() const
{
    return d->marginRight;
}
int ReportDocument::marginBottom() const
{
    return d->marginBottom;
}

void ReportDocument::setMargins(int left, int top, int right, int bottom)
{
    d->marginLeft = std::max(0, left);
    d->marginTop = std::max(0, top);
    d->marginRight = std::max(0, right);
    d->marginBottom = std::max(0, bottom);
}

void ReportDocument::setMarginLeft(int twips)
{
    d->marginLeft = std::max(0, twips);
}
void ReportDocument::setMarginTop(int twips)
{
    d->marginTop = std::max(0, twips);
}
void ReportDocument::setMarginRight(int twips)
{
    d->marginRight = std::max(0, twips);
}
void ReportDocument::setMarginBottom(int twips)
{
    d->marginBottom = std::max(0, twips);
}

void ReportDocument::startDoc()
{
    d->startDoc();
}

void ReportDocument::endDoc()
{
    if (!d->docOpen)
        return;
    if (d->overlayPage >= 0)
        endOverlay();
    d->docOpen = false;
    d->table.open = false;
    ++d->generation;
    if (d->endDocHandler)
        d->endDocHandler();
    ++d->generation;
}

void ReportDocument::clear()
{
    d->pages.clear();
    d->images.clear();
    d->page = 0;
    d->column = 0;
    d->overlayPage = -1;
    d->docOpen = false;
    d->table.open = false;
    d->previewPage = 1;
    ++d->generation;
}

bool ReportDocument::isDocOpen() const
{
    return d->docOpen;
}

void ReportDocument::setEndDocHandler(std::function<void()> handler)
{
    d->endDocHandler = std::move(handler);
}

void ReportDocument::paragraph(const QString &text)
{
    d->ensureOpen();
    d->table.open = false;
    FontEntry &f = d->font();
    const int lineH = int(std::ceil(f.height));
    FontEntry &tf = d->fontFor(f, text.constData(), text.size());
    d->wrap(text, 0, text.size(), d->columnWidth(), tf, d->spans);
    const std::vector<LineSpan> lines = d->spans;
    const int vertical = d->textAlign / 3; // 0 top, 1 bottom, 2 baseline
    int storedPage = -1;
    quint32 si = 0;
    for (const LineSpan &line : lines) {
        // Where the line's box would start for the current vertical position.
        auto boxTop = [&] {
            if (vertical == 2)
                return d->currentY - int(std::lround(f.ascent));
            if (vertical == 1)
                return d->currentY - lineH;
            return d->currentY;
        };
        if (d->breakIfNeeded(boxTop(), lineH)) {
            if (vertical == 2)
                d->currentY += int(std::lround(f.ascent));
            else if (vertical == 1)
                d->currentY += lineH;
        }
        double baseline;
        if (vertical == 2)
            baseline = d->currentY;
        else if (vertical == 1)
            baseline = d->currentY - f.descent;
        else
            baseline = d->currentY + f.ascent;
        const int left = d->columnLeft();
        const int room = d->columnWidth();
        double x;
        switch (d->textAlign % 3) {
        case 1:
            x = left + (room - line.width) / 2.0;
            break;
        case 2:
            x = left + room - line.width;
            break;
        default:
            x = left;
        }
        Page &pg = d->target();
        const int pageIndex = d->overlayPage >= 0 ? d->overlayPage : d->page;
        if (line.len > 0) {
            if (storedPage != pageIndex) {
                si = d->storeString(pg, text);
                storedPage = pageIndex;
            }
            pg.runs.push_back({si, quint32(line.off), quint32(line.len), qint32(std::lround(x)),
                               qint32(std::lround(baseline)), qint32(std::lround(line.width)),
                               quint16(tf.index)});
        }
        d->currentY += lineH;
        d->reached(vertical == 0 ? d->currentY : int(std::lround(baseline + f.descent)));
    }
    d->currentX = d->columnLeft();
}

void ReportDocument::text(const QString &text)
{
    d->ensureOpen();
    if (d->overlayPage < 0)
        d->table.open = false;
    if (text.isEmpty())
        return;
    FontEntry &f = d->font();
    FontEntry &tf = d->fontFor(f, text.constData(), text.size());
    const double w = tf.width(text.constData(), text.size());
    double x;
    switch (d->textAlign % 3) {
    case 1:
        x = d->columnLeft() + (d->columnWidth() - w) / 2.0;
        break;
    case 2:
        x = d->columnRight() - w;
        break;
    default:
        x = d->currentX;
    }
    double baseline;
    switch (d->textAlign / 3) {
    case 2:
        baseline = d->currentY;
        break;
    case 1:
        baseline = d->currentY - f.descent;
        break;
    default:
        baseline = d->currentY + f.ascent;
    }
    Page &pg = d->target();
    const quint32 si = d->storeString(pg, text);
    pg.runs.push_back({si, 0, quint32(text.size()), qint32(std::lround(x)), qint32(std::lround(baseline)),
                       qint32(std::lround(w)), quint16(tf.index)});
    d->currentX = int(std::lround(x + w));
    if (d->overlayPage < 0) {
        d->fresh = false;
        d->pageMaxY = std::max(d->pageMaxY, int(std::lround(baseline + f.descent)));
    }
}

QString ReportDocument::fontName() const
{
    return d->fontName;
}

void ReportDocument::setFontName(const QString &name)
{
    if (name != d->fontName) {
        d->fontName = name;
        d->fontIndex = -1;
    }
}

double ReportDocument::fontSize() const
{
    return d->fontSize;
}

void ReportDocument::setFontSize(double points)
{
    if (points > 0 && points != d->fontSize) {
        d->fontSize = points;
        d->fontIndex = -1;
    }
}

bool ReportDocument::fontBold() const
{
    return d->fontBold;
}

void ReportDocument::setFontBold(bool bold)
{
    if (bold != d->fontBold) {
        d->fontBold = bold;
        d->fontIndex = -1;
    }
}

void ReportDocument::setFont(const QString &name, double points, bool bold)
{
    setFontName(name);
    setFontSize(points);
    setFontBold(bold);
}

int ReportDocument::textAlign() const
{
    return d->textAlign;
}

void ReportDocument::setTextAlign(int align)
{
    if (align >= 0 && align <= 8)
        d->textAlign = align;
}

int ReportDocument::currentX() const
{
    return d->currentX;
}

void ReportDocument::setCurrentX(int twips)
{
    d->currentX = twips;
}

int ReportDocument::currentY() const
{
    return d->currentY;
}

void ReportDocument::setCurrentY(int twips)
{
    d->currentY = twips;
}

QChar ReportDocument::tableColumnSeparator() const
{
    return d->colSep;
}

QChar ReportDocument::tableRowSeparator() const
{
    return d->rowSep;
}

void ReportDocument::setTableSeparators(QChar column, QChar row)
{
    if (!column.isNull())
        d->colSep = column;
    if (!row.isNull())
        d->rowSep = row;
}

QString ReportDocument::tableSeparators() const
{
    return QString(d->colSep) + QString(d->rowSep);
}

void ReportDocument::setTableSeparators(const QString &columnThenRow)
{
    if (columnThenRow.size() >= 1)
        d->colSep = columnThenRow.at(0);
    if (columnThenRow.size() >= 2)
        d->rowSep = columnThenRow.at(1);
}

int ReportDocument::tableBorder() const
{
    return d->tableBorder;
}

void ReportDocument::setTableBorder(int style)
{
    d->tableBorder = style;
}

void ReportDocument::addTable(const QString &format, const QString &header, const QString &body,
                              const QColor &headerShade, const QColor &bodyShade, bool continueTable)
{
    d->ensureOpen();
    const std::shared_ptr<TableFormat> fmt = d->parseFormat(format);
    const int pageIndex = d->overlayPage >= 0 ? d->overlayPage : d->page;
    const bool joins = continueTable && d->table.open && d->table.page == pageIndex &&
                       d->table.column == d->column && d->table.endY == d->currentY;
    auto stripLastRowSep = [this](const QString &text) {
        return text.endsWith(d->rowSep) ? text.left(text.size() - 1) : text;
    };
    const QString headerRows = stripLastRowSep(header);
    if (!joins) {
        // A new table: its header prints now, kept together with the first body row.
        d->table.header.clear();
        d->table.headerFormat.reset();
        if (!header.isEmpty())
            d->printRows(headerRows, headerRows.size(), *fmt, headerShade, false, !body.isEmpty());
    }
    if (!header.isEmpty() || !joins) {
        d->table.header = header.isEmpty() ? QString() : headerRows;
        d->table.headerShade = headerShade;
        d->table.headerFormat = header.isEmpty() ? nullptr : fmt;
    }
    if (!body.isEmpty())
        d->printRows(body, body.endsWith(d->rowSep) ? body.size() - 1 : body.size(), *fmt, bodyShade, true,
                     false);
    d->table.open = true;
    d->table.page = d->overlayPage >= 0 ? d->overlayPage : d->page;
    d->table.column = d->column;
    d->table.endY = d->currentY;
}

int ReportDocument::pageColumns() const
{
    return d->pageColumns;
}

void ReportDocument::setPageColumns(int columns)
{
    columns = std::clamp(columns, 1, 2);
    if (columns == d->pageColumns)
        return;
    // The new columns begin below everything printed on this page so far.
    if (d->docOpen && !(d->fresh && d->column == 0 && d->currentY <= d->sectionTop))
        d->sectionTop = std::max(d->pageMaxY, d->currentY);
    else
        d->sectionTop = d->currentY;
    d->pageColumns = columns;
    d->column = 0;
    d->currentY = d->sectionTop;
    d->currentX = d->columnLeft();
    d->table.open = false;
}

int ReportDocument::currentColumn() const
{
    return d->column;
}

int ReportDocument::pageCount() const
{
    return int(d->pages.size());
}

int ReportDocument::currentPage() const
{
    return (d->overlayPage >= 0 ? d->overlayPage : d->page) + 1;
}

void ReportDocument::startOverlay(int page)
{
    if (page < 1 || page > pageCount())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    if (d->overlayPage < 0) {
        d->savedX = d->currentX;
        d->savedY = d->currentY;
    }
    d->overlayPage = page - 1;
}

void ReportDocument::endOverlay()
{
    if (d->overlayPage < 0)
        return;
    d->overlayPage = -1;
    ++d->generation;
    d->currentX = d->savedX;
    d->currentY = d->savedY;
}

bool ReportDocument::inOverlay() const
{
    return d->overlayPage >= 0;
}

void ReportDocument::drawPicture(const QImage &picture, int left, int top, int right, int bottom)
{
    d->ensureOpen();
    if (picture.isNull())
        return;
    int index = -1;
    for (size_t i = 0; i < d->images.size(); ++i) {
        if (d->images[i].cacheKey() == picture.cacheKey()) {
            index = int(i);
            break;
        }
    }
    if (index < 0) {
        d->images.push_back(picture);
        index = int(d->images.size() - 1);
    }
    d->target().pics.push_back({QRect(left, top, right - left, bottom - top), index});
}

QSize ReportDocument::pictureSizeTwips(const QImage &picture)
{
    double dpiX = picture.dotsPerMeterX() * 0.0254;
    double dpiY = picture.dotsPerMeterY() * 0.0254;
    if (dpiX < 1)
        dpiX = 96;
    if (dpiY < 1)
        dpiY = 96;
    return QSize(int(std::lround(picture.width() * 1440.0 / dpiX)),
                 int(std::lround(picture.height() * 1440.0 / dpiY)));
}

int ReportDocument::previewPage() const
{
    return d->previewPage;
}

void ReportDocument::setPreviewPage(int page)
{
    d->previewPage = std::clamp(page, 1, std::max(1, pageCount()));
}

int ReportDocument::zoom() const
{
    return d->zoom;
}

void ReportDocument::setZoom(int percent)
{
    d->zoom = std::clamp(percent, 10, 500);
}

quint64 ReportDocument::generation() const
{
    return d->generation;
}

QString ReportDocument::documentTitle() const
{
    return d->title;
}

void ReportDocument::setDocumentTitle(const QString &title)
{
    d->title = title;
}

void ReportDocument::paintPage(int page, QPainter *painter, double scale) const
{
    if (!painter || page < 1 || page > pageCount())
        return;
    const Page &pg = d->pages[size_t(page - 1)];
    painter->save();
    painter->scale(scale, scale);
    const QTransform &t = painter->transform();
    const double deviceScale = std::max(1e-6, std::hypot(t.m11(), t.m12()));

    for (const Fill &fill : pg.fills)
        painter->fillRect(fill.rect, QColor::fromRgba(fill.color));

    if (!pg.pics.empty()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const Pic &pic : pg.pics)
            painter->drawImage(QRectF(pic.rect), d->images[size_t(pic.image)]);
    }

    if (!pg.grids.empty()) {
        // Thin lines stay one device pixel wide and crisp; thicker devices get half a point.
        const double width = std::max<double>(kLineTwips, 1.0 / deviceScale);
        QPen pen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter->setPen(pen);
        painter->setRenderHint(QPainter::Antialiasing, false);
        std::vector<QLineF> lines;
        for (const Grid &g : pg.grids) {
            const double x0 = g.xs.front(), x1 = g.xs.back();
            const double y0 = g.ys.front(), y1 = g.ys.back();
            for (int y : g.ys)
                lines.emplace_back(x0, y, x1, y);
            for (int x : g.xs)
                lines.emplace_back(x, y0, x, y1);
        }
        painter->drawLines(lines.data(), int(lines.size()));
    }

    if (!pg.runs.empty()) {
        painter->setPen(Qt::black);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        const size_t nfonts = d->fonts.size();
        // Built as the lists the glyph run takes, so they are handed over, not copied.
        std::vector<QList<quint32>> glyphs(nfonts);
        std::vector<QList<QPointF>> positions(nfonts);
        {
            std::vector<qsizetype> characters(nfonts, 0);
            for (const Run &run : pg.runs)
                characters[run.font] += run.len;
            for (size_t f = 0; f < nfonts; ++f) {
                glyphs[f].reserve(characters[f]);
                positions[f].reserve(characters[f]);
            }
        }
        std::vector<const Run *> shaped; // texts the glyph runs cannot take
        for (const Run &run : pg.runs) {
            const QChar *text = pg.strings[run.str].constData() + run.off;
            if (!d->fonts[run.font]->appendGlyphs(text, run.len, run.x, run.y, glyphs[run.font],
                                                  positions[run.font]))
                shaped.push_back(&run);
        }
        for (size_t f = 0; f < nfonts; ++f) {
            if (glyphs[f].empty())
                continue;
            QGlyphRun glyphRun;
            glyphRun.setRawFont(d->fonts[f]->raw);
            glyphRun.setGlyphIndexes(glyphs[f]);
            glyphRun.setPositions(positions[f]);
            painter->drawGlyphRun(QPointF(0, 0), glyphRun);
        }
        int current = -1;
        for (const Run *run : shaped) {
            if (run->font != current) {
                current = run->font;
                painter->setFont(d->fonts[run->font]->font);
            }
            const QString &s = pg.strings[run->str];
            painter->drawText(QPointF(run->x, run->y),
                              QString::fromRawData(s.constData() + run->off, run->len));
        }
    }
    painter->restore();
}

void ReportDocument::writePdf(const QString &path, int firstPage, int lastPage) const
{
    const int count = pageCount();
    if (count == 0)
        throw Failure(482, QStringLiteral("報表沒有內容"));
    if (lastPage <= 0 || lastPage > count)
        lastPage = count;
    firstPage = std::max(1, firstPage);
    if (firstPage > lastPage)
        throw Failure(9, QStringLiteral("Subscript out of range"));
    // Painted into a checked temporary file, so that a full disk fails the
    // run instead of leaving a cut PDF in place of the old one.
    OutputFile out(path);
    if (!out.open())
        throw Failure(75, out.errorString());
    {
        QPdfWriter writer(out.device());
        writer.setResolution(1440);
        writer.setTitle(d->title);
        writer.setCreator(QStringLiteral("HOF0318"));
        writer.setPageLayout(QPageLayout(d->pageSize, d->orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
        for (int i = firstPage; i <= lastPage; ++i) {
            if (i > firstPage && !writer.newPage()) {
                painter.end();
                throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
            }
            paintPage(i, &painter, 1.0);
        }
        if (!painter.end())
            throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
    }
    if (!out.commit())
        throw Failure(75, out.errorString());
}

std::vector<ReportDocument::TextRunInfo> ReportDocument::textRuns(int page) const
{
    std::vector<TextRunInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    const Page &pg = d->pages[size_t(page - 1)];
    out.reserve(pg.runs.size());
    for (const Run &run : pg.runs) {
        const FontEntry &f = *d->fonts[run.font];
        out.push_back({pg.strings[run.str].mid(run.off, run.len), run.x, run.y, run.w,
                       f.font.families().value(0), f.sizeTwips, f.bold});
    }
    return out;
}

std::vector<ReportDocument::FillInfo> ReportDocument::fills(int page) const
{
    std::vector<FillInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    for (const Fill &f : d->pages[size_t(page - 1)].fills)
        out.push_back({f.rect, QColor::fromRgba(f.color)});
    return out;
}

std::vector<ReportDocument::GridInfo> ReportDocument::grids(int page) const
{
    std::vector<GridInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    for (const Grid &g : d->pages[size_t(page - 1)].grids)
        out.push_back({g.xs, g.ys});
    return out;
}

std::vector<ReportDocument::PictureInfo> ReportDocument::pictures(int page) const
{
    std::vector<PictureInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    for (const Pic &p : d->pages[size_t(page - 1)].pics)
        out.push_back({p.rect, d->images[size_t(p.image)]});
    return out;
}

double ReportDocument::textWidth(const QString &text) const
{
    FontEntry &f = d->fontFor(d->font(), text.constData(), text.size());
    return f.width(text.constData(), text.size());
}

int ReportDocument::lineHeight() const
{
    return int(std::ceil(d->font().height));
}

} // namespace hof
