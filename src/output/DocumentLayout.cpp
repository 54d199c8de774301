#include "output/DocumentLayout.h"

namespace hof {

namespace {
constexpr int kCellPadX = ReportDocument::kCellPadX;
constexpr int kCellPadY = ReportDocument::kCellPadY;
constexpr int tbNone = ReportDocument::tbNone;
// A word is condensed down to this share of its width before its size is
// reduced, the way report engines shrink a field to fit: further than this
// the letters stop reading as letters.
constexpr double kMostCondensed = 0.6;
} // namespace

void DocumentLayout::startDoc()
{
    pages.clear();
    if (!layoutSkipped)
        pages.emplace_back();
    images.clear();
    marks.clear();
    sections.clear();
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
}

// Pages of one report hold about as many items as the page before, and
// the stamping adds a few: sizing the new page's lists after the last one
// saves growing them item by item, which was a good part of layout time.
void DocumentLayout::newPage()
{
    DisplayPage next;
    if (!pages.empty()) {
        const DisplayPage &last = pages.back();
        constexpr size_t kStampSlack = 16;
        next.runs.reserve(last.runs.size() + kStampSlack);
        next.strings.reserve(last.strings.size() + kStampSlack);
        next.fills.reserve(last.fills.size());
        next.grids.reserve(last.grids.size());
    }
    pages.push_back(std::move(next));
}

void DocumentLayout::nextColumn()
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
bool DocumentLayout::breakIfNeeded(int top, int height)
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

void DocumentLayout::reached(int y)
{
    if (overlayPage < 0) {
        pageMaxY = std::max(pageMaxY, y);
        fresh = false;
    }
}

int DocumentLayout::tableLeft(const TableFormat &fmt) const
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

// Lays out one row of cells into m_cellLines; returns its height.
int DocumentLayout::measureRow(const QString &s, qsizetype off, qsizetype len, const TableFormat &fmt,
                               FontEntry &f)
{
    m_cellLines.clear();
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
            FontEntry &cf = fonts.fontFor(f, p + cellStart, cellEnd - cellStart);
            const double w = cf.width(p + cellStart, cellEnd - cellStart);
            if (w <= room && !QStringView(p + cellStart, cellEnd - cellStart).contains(QLatin1Char('\n'))) {
                m_cellLines.push_back({col, cf.index, 0, 1, {cellStart, cellEnd - cellStart, w}});
            } else if (LineBreaker::isOneWord(p + cellStart, cellEnd - cellStart)) {
                m_cellLines.push_back(fitWord(col, f, p, cellStart, cellEnd - cellStart, room));
            } else {
                LineBreaker::wrap(s, cellStart, cellEnd - cellStart, room, cf, m_spans);
                const int n = int(m_spans.size());
                for (int i = 0; i < n; ++i)
                    m_cellLines.push_back({col, cf.index, i, n, m_spans[size_t(i)]});
                maxLines = std::max(maxLines, n);
            }
        }
        cellStart = cellEnd + 1;
    }
    return int(std::ceil(maxLines * f.height)) + 2 * kCellPadY;
}

// One line for a word wider than its cell: condensed to fit, and when even
// the most condensed form is too wide, in the largest smaller size that fits.
DocumentLayout::CellLine DocumentLayout::fitWord(int col, FontEntry &f, const QChar *p, qsizetype off,
                                                 qsizetype len, double room)
{
    FontEntry *cf = &fonts.fontFor(f, p + off, len);
    double w = cf->width(p + off, len);
    for (int size = f.sizeTwips; w * kMostCondensed > room && size > 1;) {
        // Widths grow with the size, so the first guess is close; a step
        // down from there absorbs the rounding of glyph advances.
        const int next = std::min(size - 1, int(std::floor(size * room / (w * kMostCondensed))));
        size = std::max(1, next);
        cf = &fonts.fontFor(fonts[size_t(fonts.find(f.name, size, f.bold))], p + off, len);
        w = cf->width(p + off, len);
    }
    const double scale = w > room ? std::max(kMostCondensed, room / w) : 1.0;
    const auto condense = quint16(std::floor(scale * DisplayPage::kFullWidth));
    return {col, cf->index, 0, 1, {off, len, w * condense / DisplayPage::kFullWidth}, condense};
}

// Puts the measured row (m_cellLines) on the target page at (x, y).
void DocumentLayout::emitRow(const QString &s, const TableFormat &fmt, int x, int y, int height,
                             const QColor &shade, FontEntry &f)
{
    DisplayPage &pg = target();
    if (shade.isValid())
        pg.fills.push_back({QRect(x, y, fmt.width, height), shade.rgba()});
    if (tableBorder != tbNone) {
        DisplayPage::Grid *g = pg.grids.empty() ? nullptr : &pg.grids.back();
        if (g && g->format == &fmt && g->xs.front() == x && g->ys.back() == y) {
            g->ys.push_back(y + height);
            m_gridRowsHint = std::max(m_gridRowsHint, g->ys.size());
        } else {
            DisplayPage::Grid ng;
            ng.format = &fmt;
            ng.xs.reserve(fmt.edges.size());
            for (int e : fmt.edges)
                ng.xs.push_back(x + e);
            ng.ys.reserve(std::max<size_t>(2, m_gridRowsHint));
            ng.ys.push_back(y);
            ng.ys.push_back(y + height);
            pg.grids.push_back(std::move(ng));
        }
    }
    if (!m_cellLines.empty()) {
        const quint32 si = pg.storeString(s);
        const int rowLines = (height - 2 * kCellPadY + 1) / std::max(1, int(f.height));
        for (const CellLine &cl : m_cellLines) {
            if (cl.span.len == 0)
                continue;
            const TableFormat::Column &spec = fmt.cols[size_t(cl.col)];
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
                               quint16(cl.font), cl.condense});
        }
    }
}

// Prints the rows of the first n characters of a header or body text (an
// empty text is one empty row). Body rows that move to a new column or
// page get the table's heading above them; a header row is kept together
// with the next row. The pages keep the caller's text itself, shared
// with whoever else holds it, not a copy of the part printed.
void DocumentLayout::printRows(const QString &text, qsizetype n, const TableFormat &fmt, const QColor &shade,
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

void DocumentLayout::printHeading()
{
    if (table.header.isEmpty() || !table.headerFormat)
        return;
    printRows(table.header, table.header.size(), *table.headerFormat, table.headerShade, false, false);
}

void DocumentLayout::paragraph(const QString &text)
{
    ensureOpen();
    if (layoutSkipped)
        return;
    table.open = false;
    FontEntry &f = font();
    const int lineH = int(std::ceil(f.height));
    FontEntry &tf = fonts.fontFor(f, text.constData(), text.size());
    LineBreaker::wrap(text, 0, text.size(), columnWidth(), tf, m_spans);
    const std::vector<LineBreaker::Span> lines = m_spans;
    const int vertical = textAlign / 3; // 0 top, 1 bottom, 2 baseline
    int storedPage = -1;
    quint32 si = 0;
    for (const LineBreaker::Span &line : lines) {
        // Where the line's box would start for the current vertical position.
        auto boxTop = [&] {
            if (vertical == 2)
                return currentY - int(std::lround(f.ascent));
            if (vertical == 1)
                return currentY - lineH;
            return currentY;
        };
        if (breakIfNeeded(boxTop(), lineH)) {
            if (vertical == 2)
                currentY += int(std::lround(f.ascent));
            else if (vertical == 1)
                currentY += lineH;
        }
        double baseline;
        if (vertical == 2)
            baseline = currentY;
        else if (vertical == 1)
            baseline = currentY - f.descent;
        else
            baseline = currentY + f.ascent;
        const int left = columnLeft();
        const int room = columnWidth();
        double x;
        switch (textAlign % 3) {
        case 1:
            x = left + (room - line.width) / 2.0;
            break;
        case 2:
            x = left + room - line.width;
            break;
        default:
            x = left;
        }
        DisplayPage &pg = target();
        const int pageIndex = targetIndex();
        if (line.len > 0) {
            if (storedPage != pageIndex) {
                si = pg.storeString(text);
                storedPage = pageIndex;
            }
            pg.runs.push_back({si, quint32(line.off), quint32(line.len), qint32(std::lround(x)),
                               qint32(std::lround(baseline)), qint32(std::lround(line.width)),
                               quint16(tf.index)});
        }
        currentY += lineH;
        reached(vertical == 0 ? currentY : int(std::lround(baseline + f.descent)));
    }
    currentX = columnLeft();
}

void DocumentLayout::text(const QString &text)
{
    ensureOpen();
    if (layoutSkipped)
        return;
    if (overlayPage < 0)
        table.open = false;
    if (text.isEmpty())
        return;
    FontEntry &f = font();
    FontEntry &tf = fonts.fontFor(f, text.constData(), text.size());
    const double w = tf.width(text.constData(), text.size());
    double x;
    switch (textAlign % 3) {
    case 1:
        x = columnLeft() + (columnWidth() - w) / 2.0;
        break;
    case 2:
        x = columnRight() - w;
        break;
    default:
        x = currentX;
    }
    double baseline;
    switch (textAlign / 3) {
    case 2:
        baseline = currentY;
        break;
    case 1:
        baseline = currentY - f.descent;
        break;
    default:
        baseline = currentY + f.ascent;
    }
    DisplayPage &pg = target();
    const quint32 si = pg.storeString(text);
    pg.runs.push_back({si, 0, quint32(text.size()), qint32(std::lround(x)), qint32(std::lround(baseline)),
                       qint32(std::lround(w)), quint16(tf.index)});
    currentX = int(std::lround(x + w));
    if (overlayPage < 0) {
        fresh = false;
        pageMaxY = std::max(pageMaxY, int(std::lround(baseline + f.descent)));
    }
}

void DocumentLayout::addTable(const QString &format, const QString &header, const QString &body,
                              const QColor &headerShade, const QColor &bodyShade, bool continueTable)
{
    ensureOpen();
    if (layoutSkipped)
        return;
    const std::shared_ptr<TableFormat> fmt = formats.get(format, colSep, rowSep);
    const int pageIndex = targetIndex();
    const bool joins = continueTable && table.open && table.page == pageIndex && table.column == column &&
                       table.endY == currentY;
    auto stripLastRowSep = [this](const QString &text) {
        return text.endsWith(rowSep) ? text.left(text.size() - 1) : text;
    };
    const QString headerRows = stripLastRowSep(header);
    if (!joins) {
        // A new table: its header prints now, kept together with the first body row.
        table.header.clear();
        table.headerFormat.reset();
        if (!header.isEmpty())
            printRows(headerRows, headerRows.size(), *fmt, headerShade, false, !body.isEmpty());
    }
    if (!header.isEmpty() || !joins) {
        table.header = header.isEmpty() ? QString() : headerRows;
        table.headerShade = headerShade;
        table.headerFormat = header.isEmpty() ? nullptr : fmt;
    }
    if (!body.isEmpty())
        printRows(body, body.endsWith(rowSep) ? body.size() - 1 : body.size(), *fmt, bodyShade, true, false);
    table.open = true;
    table.page = targetIndex();
    table.column = column;
    table.endY = currentY;
}

std::vector<ReportDocument::Section> DocumentLayout::placeSections() const
{
    std::vector<ReportDocument::Section> out;
    out.reserve(marks.size());
    for (const SectionMark &mark : marks) {
        // The first text after the mark: on the marked page, or at the top
        // of the next one when the section's first row broke the page.
        int p = mark.page;
        size_t first = mark.runs;
        while (p < int(pages.size()) && first >= pages[size_t(p)].runs.size()) {
            ++p;
            first = 0;
        }
        if (p >= int(pages.size())) {
            out.push_back({mark.title, int(pages.size()), marginTop});
            continue;
        }
        const DisplayPage::Run &run = pages[size_t(p)].runs[first];
        const int ascent = int(std::ceil(fonts[run.font].ascent));
        out.push_back({mark.title, p + 1, std::max(0, run.y - ascent)});
    }
    return out;
}

} // namespace hof
