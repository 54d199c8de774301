/*
 * Wraps a DocumentLayout held in d: most methods forward to it or read and write its fields, while
 * the document's lifecycle, overlays, sections and PDF output are handled here. A builder calls
 * startDoc, prints into the open pages, and endDoc closes them, freezes the section list and runs
 * the end handler between two generation bumps. Pages stay as DisplayPage items, which paintPage
 * hands to PagePainter with the shared font and image lists. writePdf paints a page range through
 * QPdfWriter into an OutputFile, adding an outline and properties, and the query methods copy a
 * page's items out for tests.
 */
#include "output/ReportDocument.h"

#include "foundation/Failure.h"
#include "foundation/OutputFile.h"
#include "output/DisplayPage.h"
#include "output/DocumentLayout.h"
#include "output/PagePainter.h"
#include "output/PdfOutline.h"
#include "output/TailKeepingDevice.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace hof {

QColor vbColor(quint32 bgr)
{
    // The low byte is red, e.g. 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

ReportDocument::ReportDocument(const QPageSize &pageSize) : d(std::make_unique<DocumentLayout>())
{
    // An invalid size falls back to A4; the print position starts at the layout's top and left
    // margins.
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
    // Invalid sizes are ignored, so the previous size stays.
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
    // Negative margins become 0; nothing here checks them against the page size.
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
    // Ending a document that is not open does nothing, so the handler never runs twice for one
    // document.
    if (!d->docOpen)
        return;
    // An open overlay is closed first, which also restores the saved print position.
    if (d->overlayPage >= 0)
        endOverlay();
    d->docOpen = false;
    d->table.open = false;
    // The section list is frozen here; sections() returns this copy from now on.
    d->sections = d->placeSections();
    ++d->generation;
    // The generation is bumped again after the handler because its drawing (the page stamping)
    // changes the pages, so anything cached while it ran no longer matches.
    if (d->endDocHandler)
        d->endDocHandler();
    ++d->generation;
}

void ReportDocument::clear()
{
    // Only the content is reset: fonts, margins, separators, columns and the print position keep
    // their values.
    d->pages.clear();
    d->images.clear();
    d->marks.clear();
    d->sections.clear();
    d->page = 0;
    d->column = 0;
    d->overlayPage = -1;
    d->docOpen = false;
    d->table.open = false;
    ++d->generation;
}

void ReportDocument::setLayoutSkipped(bool skipped)
{
    // Clearing first means pages laid out in one mode never survive into the other.
    clear();
    d->layoutSkipped = skipped;
}

bool ReportDocument::layoutSkipped() const
{
    return d->layoutSkipped;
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
    d->paragraph(text);
}

void ReportDocument::text(const QString &text)
{
    d->text(text);
}

QString ReportDocument::fontName() const
{
    return d->fontName;
}

void ReportDocument::setFontName(const QString &name)
{
    if (name != d->fontName) {
        d->fontName = name;
        // fontIndex -1 marks the cached font as stale; setting the same name keeps the cache.
        d->fontIndex = -1;
    }
}

double ReportDocument::fontSize() const
{
    return d->fontSize;
}

void ReportDocument::setFontSize(double points)
{
    // Sizes of zero or below are ignored.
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
    // Values outside 0..8 (the TextAlign range) are ignored.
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
    // A null character leaves that separator unchanged.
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
    // "#" alone sets only the column separator, an empty string changes nothing, characters after
    // the second are ignored.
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
    d->addTable(format, header, body, headerShade, bodyShade, continueTable);
}

int ReportDocument::pageColumns() const
{
    return d->pageColumns;
}

void ReportDocument::setPageColumns(int columns)
{
    // 0 becomes 1 and 3 becomes 2; an unchanged count returns before the print position is
    // touched.
    columns = std::clamp(columns, 1, 2);
    if (columns == d->pageColumns)
        return;
    // The new columns begin below everything printed on this page so far.
    if (d->docOpen && !(d->fresh && d->column == 0 && d->currentY <= d->sectionTop))
        d->sectionTop = std::max(d->pageMaxY, d->currentY);
    else
        d->sectionTop = d->currentY;
    // Output restarts in column 0 at the section top, and the open table is closed so a continued
    // addTable starts a new table.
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
    // The overlay page wins over the page being built; both are kept from 0 internally.
    return (d->overlayPage >= 0 ? d->overlayPage : d->page) + 1;
}

void ReportDocument::startOverlay(int page)
{
    // Any page outside 1..pageCount fails with Failure 9, as an index out of range.
    if (page < 1 || page > pageCount())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    // The position is saved only when no overlay is open, so switching overlay pages still returns
    // to where the document was.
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
    // The overlay drew over a finished page, so cached page images must be redrawn.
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
    if (picture.isNull() || d->layoutSkipped)
        return;
    // Images are matched by cacheKey, so a picture drawn on many pages (e.g. a logo) is stored
    // once and each placement refers to it by index.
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
    // target() is the overlay page while one is open, otherwise the current page.
    d->target().pics.push_back({QRect(left, top, right - left, bottom - top), index});
}

QSize ReportDocument::pictureSizeTwips(const QImage &picture)
{
    // Dots per metre times 0.0254 gives dpi, e.g. 3780 gives about 96.
    double dpiX = picture.dotsPerMeterX() * 0.0254;
    double dpiY = picture.dotsPerMeterY() * 0.0254;
    // A picture without a resolution is taken as 96 dpi.
    if (dpiX < 1)
        dpiX = 96;
    if (dpiY < 1)
        dpiY = 96;
    // Twips are pixels times 1440 over dpi: 96 pixels at 96 dpi give 1440 twips, one inch.
    return QSize(int(std::lround(picture.width() * 1440.0 / dpiX)),
                 int(std::lround(picture.height() * 1440.0 / dpiY)));
}

quint64 ReportDocument::generation() const
{
    return d->generation;
}

void ReportDocument::markSection(const QString &title)
{
    d->ensureOpen();
    // Overlays and skipped layouts record no section.
    if (d->overlayPage >= 0 || d->layoutSkipped)
        return;
    // The mark keeps the page and the number of runs already on it; placeSections later turns this
    // into a page and a top position.
    d->marks.push_back({title, d->page, d->pages[size_t(d->page)].runs.size()});
}

std::vector<ReportDocument::Section> ReportDocument::sections() const
{
    // While the document is open the sections are worked out anew on each call.
    return d->docOpen ? d->placeSections() : d->sections;
}

const DisplayPage &ReportDocument::displayPage(int page) const
{
    if (page < 1 || page > pageCount())
        throw Failure(9, QStringLiteral("Subscript out of range"));
    return d->pages[size_t(page - 1)];
}

QRect ReportDocument::runTextBox(int page, int run, int from, int len) const
{
    const DisplayPage &pg = displayPage(page);
    // A bad run index gives an empty rectangle, whereas a bad page throws through displayPage.
    if (run < 0 || size_t(run) >= pg.runs.size())
        return QRect();
    const DisplayPage::Run &r = pg.runs[size_t(run)];
    FontEntry &f = d->fonts[r.font];
    // Both ends are clamped to the run, e.g. a 5-character run with from 3 and len 10 measures 2
    // characters.
    from = std::clamp(from, 0, int(r.len));
    len = std::clamp(len, 0, int(r.len) - from);
    const QChar *s = pg.strings[r.str].constData() + r.off;
    // Measured as a share of the run's own width, which is what the page
    // shows even where the run was squeezed into its cell.
    const double whole = f.width(s, r.len);
    // e.g. a run measured at 1000 twips but stored 800 wide scales every offset by 0.8.
    const double ratio = whole > 0 ? r.w / whole : 1.0;
    // Flooring the left and ceiling the right edge widens the box to whole twips around the
    // characters.
    const int x0 = r.x + int(std::floor(f.width(s, from) * ratio));
    const int x1 = r.x + int(std::ceil(f.width(s, from + len) * ratio));
    const int top = r.y - int(std::ceil(f.ascent));
    // The box spans ascent above the baseline to descent below it and is at least one twip wide,
    // so an empty selection still shows.
    return QRect(x0, top, std::max(1, x1 - x0), int(std::ceil(f.ascent + f.descent)));
}

const PdfProperties &ReportDocument::pdfProperties() const
{
    return d->properties;
}

void ReportDocument::setPdfProperties(const PdfProperties &properties)
{
    d->properties = properties;
}

void ReportDocument::paintPage(int page, QPainter *painter, double scale) const
{
    // A null painter or a page out of range paints nothing.
    if (!painter || page < 1 || page > pageCount())
        return;
    PagePainter::paint(d->pages[size_t(page - 1)], d->fonts, d->images, painter, scale, kLineTwips);
}

void ReportDocument::writePdf(const QString &path, int firstPage, int lastPage) const
{
    const int count = pageCount();
    // A document without pages, including one whose layout is skipped, fails with Failure 482.
    if (count == 0)
        throw Failure(482, QStringLiteral("報表沒有內容"));
    // e.g. with 10 pages, firstPage 3 and lastPage 0 write pages 3 to 10.
    if (lastPage <= 0 || lastPage > count)
        lastPage = count;
    firstPage = std::max(1, firstPage);
    if (firstPage > lastPage)
        throw Failure(9, QStringLiteral("Subscript out of range"));
    // The outline names pages of this file: sections outside the range
    // are left out, the others renumbered.
    std::vector<PdfOutline::Entry> outline;
    for (const Section &section : sections()) {
        // A section on page 5 written from page 3 becomes page 3; its top turns into points from
        // the bottom edge, e.g. (16838 − 1440) / 20 ≈ 770.
        if (section.page >= firstPage && section.page <= lastPage)
            outline.push_back(
                {section.title, section.page - firstPage + 1, (pageHeight() - section.top) / 20.0});
    }
    // Painted into a checked temporary file, so that a full disk fails the
    // run instead of leaving a cut PDF in place of the old one. A file with
    // an outline is painted in memory first: the outline is added to the
    // finished file.
    OutputFile out(path);
    if (!out.open())
        throw Failure(75, out.errorString());
    // The trailer is kept to hang the document properties onto it.
    TailKeepingDevice tailKept(out.device(), 4096);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Without an outline the PDF goes straight to the file; with one it is collected first.
    QIODevice *device = outline.empty() ? static_cast<QIODevice *>(&tailKept) : &buffer;
    {
        QPdfWriter writer(device);
        // At 1440 dpi one painter unit is one twip, which is why paintPage runs with scale 1.0.
        writer.setResolution(1440);
        writer.setTitle(d->properties.title);
        writer.setCreator(d->properties.creator);
        // Zero margins keep the document's positions measured from the paper's own corner.
        writer.setPageLayout(QPageLayout(d->pageSize, d->orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
        for (int i = firstPage; i <= lastPage; ++i) {
            // Every page after the first needs a new PDF page; the painter is ended before
            // throwing so the writer is left finished.
            if (i > firstPage && !writer.newPage()) {
                painter.end();
                throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
            }
            paintPage(i, &painter, 1.0);
        }
        // A failing end is taken as a failed write.
        if (!painter.end())
            throw Failure(75, QStringLiteral("無法寫入檔案: ") + path);
    }
    if (device == &buffer) {
        QByteArray bytes = buffer.buffer();
        buffer.close();
        // Emptying the buffer drops its share of the data, leaving bytes as the only holder while
        // the outline is added.
        buffer.setData(QByteArray());
        // A file Qt wrote in a form the outline cannot be added to is still
        // a good report: it goes out without one.
        PdfOutline::append(bytes, outline);
        // A write that falls short (a full disk) fails the commit, which
        // says why.
        tailKept.write(bytes);
    }
    // A file cut short (a full disk) has no trailer: the commit says why.
    if (!tailKept.failed())
        tailKept.write(
            d->properties.update(tailKept.tail(), tailKept.written(), QDateTime::currentDateTime()));
    // A failed commit throws with the file's own error text.
    if (!out.commit())
        throw Failure(75, out.errorString());
}

std::vector<ReportDocument::TextRunInfo> ReportDocument::textRuns(int page) const
{
    std::vector<TextRunInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    const DisplayPage &pg = d->pages[size_t(page - 1)];
    out.reserve(pg.runs.size());
    for (const DisplayPage::Run &run : pg.runs) {
        const FontEntry &f = d->fonts[run.font];
        // Each run's text is cut from its page's shared string by offset and length; only the
        // font's first family is reported.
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
    for (const DisplayPage::Fill &f : d->pages[size_t(page - 1)].fills)
        out.push_back({f.rect, QColor::fromRgba(f.color)});
    return out;
}

std::vector<ReportDocument::GridInfo> ReportDocument::grids(int page) const
{
    std::vector<GridInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    for (const DisplayPage::Grid &g : d->pages[size_t(page - 1)].grids)
        out.push_back({g.xs, g.ys});
    return out;
}

std::vector<ReportDocument::PictureInfo> ReportDocument::pictures(int page) const
{
    std::vector<PictureInfo> out;
    if (page < 1 || page > pageCount())
        return out;
    for (const DisplayPage::Picture &p : d->pages[size_t(page - 1)].pics)
        out.push_back({p.rect, d->images[size_t(p.image)]});
    return out;
}

double ReportDocument::textWidth(const QString &text) const
{
    // fontFor is given the text as well as the current font, so the entry that measures it can
    // depend on the characters.
    FontEntry &f = d->fonts.fontFor(d->font(), text.constData(), text.size());
    return f.width(text.constData(), text.size());
}

int ReportDocument::lineHeight() const
{
    // The font's height is rounded up to whole twips.
    return int(std::ceil(d->font().height));
}

} // namespace hof
