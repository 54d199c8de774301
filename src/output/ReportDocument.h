#pragma once

#include "output/PdfProperties.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace hof {

class DocumentLayout;
struct DisplayPage;

// A colour as the reports write it, &H00BBGGRR& (blue, green, red bytes).
QColor vbColor(quint32 bgr);

// The paged report document: the builders print paragraphs, texts and tables
// into it at a print position measured in twips; it breaks pages and page
// columns itself. Pages are kept as display items (text runs, fills, grid
// lines, pictures) in twips, independent of any device, and paintPage() is
// the one routine that draws them, for the preview, the printer and PDF alike.
//
// Positions are twips from the paper's top-left corner; font sizes are points.
class ReportDocument
{
public:
    // Text alignment: the horizontal part is left, centre, right; the vertical
    // part says how the text stands to the vertical position.
    enum TextAlign {
        taLeftTop = 0, // hangs below the position
        taCenterTop = 1,
        taRightTop = 2,
        taLeftBottom = 3, // rests on the position with its descent
        taCenterBottom = 4,
        taRightBottom = 5,
        taLeftBaseline = 6, // the position is the baseline
        taCenterBaseline = 7,
        taRightBaseline = 8,
    };

    // Table border styles: none, or lines around every cell. Other values are
    // drawn as lines around every cell.
    enum TableBorder { tbNone = 0, tbAll = 7 };

    // Width of table lines: half a point, but never thinner than one device pixel.
    static constexpr int kLineTwips = 10;
    // Space kept between the text of a cell and its borders.
    static constexpr int kCellPadX = 60;
    static constexpr int kCellPadY = 30;
    // Space between two page columns.
    static constexpr int kColumnGap = 360;

    explicit ReportDocument(const QPageSize &pageSize = QPageSize(QPageSize::A4));
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Paper: size as the printer has it, orientation set before startDoc.
    QPageSize pageSize() const;
    void setPageSize(const QPageSize &size);
    QPageLayout::Orientation orientation() const;
    void setOrientation(QPageLayout::Orientation orientation);
    int pageWidth() const;
    int pageHeight() const;

    int marginLeft() const;
    int marginTop() const;
    int marginRight() const;
    int marginBottom() const;
    void setMargins(int left, int top, int right, int bottom);
    void setMarginLeft(int twips);
    void setMarginTop(int twips);
    void setMarginRight(int twips);
    void setMarginBottom(int twips);

    // startDoc discards the old document and opens an empty first page with
    // the print position at the top margin. endDoc closes it and then runs the
    // end-of-document handler (the page stamping), if one is set.
    void startDoc();
    void endDoc();
    bool isDocOpen() const;
    // Discards the document without starting a new one: no pages at all.
    void clear();
    // A document that lays nothing out, for a report that is only exported
    // (the export list is made of the lines the builder gives it, not of the
    // pages): its paragraphs, texts, tables, pictures and sections are
    // dropped unmeasured, so no font is looked up, and it has no pages, so
    // it cannot be written as PDF. The settings and the print position keep
    // what the setters give them. Setting it discards the document.
    void setLayoutSkipped(bool skipped);
    bool layoutSkipped() const;
    void setEndDocHandler(std::function<void()> handler);

    // Prints the text at the vertical position, wrapped to the column width,
    // in the current font and alignment, breaking pages as needed, and moves
    // the print position below it.
    void paragraph(const QString &text);
    // Prints the text at the current position without moving down; left
    // aligned texts move the horizontal position to their end.
    void text(const QString &text);

    QString fontName() const;
    void setFontName(const QString &name);
    double fontSize() const;
    void setFontSize(double points);
    bool fontBold() const;
    void setFontBold(bool bold);
    void setFont(const QString &name, double points, bool bold);

    int textAlign() const;
    void setTextAlign(int align);

    int currentX() const;
    void setCurrentX(int twips);
    int currentY() const;
    void setCurrentY(int twips);

    // Table texts: cells are split at the column separator, rows at the row
    // separator.
    QChar tableColumnSeparator() const;
    QChar tableRowSeparator() const;
    void setTableSeparators(QChar column, QChar row);
    // The two characters together, column separator first ("#;").
    QString tableSeparators() const;
    void setTableSeparators(const QString &columnThenRow);

    int tableBorder() const;
    void setTableBorder(int style);

    // Prints table rows at the print position. The format has one column spec
    // per column, joined by the column separator and ended by the row
    // separator; a spec is an optional "<" (left), ">" (right) or "^" (centre)
    // and the width in twips. Header and body are cells joined by the column
    // separator, rows by the row separator. The table stands left, centred or
    // right in the column after the horizontal part of the text alignment.
    //
    // Without continueTable a new table starts: its header rows print above
    // the body. With continueTable the body rows are added to the table being
    // printed, directly below its last row with shared borders, and the header
    // is not printed now: it becomes the table's heading, printed again at the
    // top of every page or page column the table runs onto. A continued call
    // when no table is being printed (something else was printed since, or the
    // print position moved) starts a new table like a call without the flag.
    // An empty header means no heading row. Shading is a background colour;
    // an invalid colour means none.
    void addTable(const QString &format, const QString &header, const QString &body,
                  const QColor &headerShade = QColor(), const QColor &bodyShade = QColor(),
                  bool continueTable = false);

    // 1 or 2 page columns; output moves to the next column when one is full.
    int pageColumns() const;
    void setPageColumns(int columns);
    // Number of the column being printed, from 0.
    int currentColumn() const;

    // Pages count from 1. A started document has at least one page.
    int pageCount() const;
    // The page receiving output, from 1 (the overlay page while one is open).
    int currentPage() const;

    // Reopens a finished page for drawing over it; endOverlay goes back to
    // where the document was. No page breaks happen inside an overlay.
    void startOverlay(int page);
    void endOverlay();
    bool inOverlay() const;

    // Draws the picture scaled into the rectangle (twips) on the current page.
    void drawPicture(const QImage &picture, int left, int top, int right, int bottom);
    // A picture's own size in twips, from its resolution (96 dpi when it has none).
    static QSize pictureSizeTwips(const QImage &picture);

    // Changes whenever pages are discarded or finished (start and end of a
    // document, end of an overlay): views key their cached page images on it.
    quint64 generation() const;

    // A part of the report a reader looks for (a category, a material, the
    // total row): the builder names it just before printing its first row,
    // and the page it lands on, after any page break that row causes, is
    // where the section starts. The preview lists the sections, PDF files
    // carry them as their outline.
    struct Section
    {
        QString title;
        int page = 1; // from 1
        int top = 0;  // twips from the paper's top edge
    };
    void markSection(const QString &title);
    // In the order marked; complete once the document is ended.
    std::vector<Section> sections() const;

    // The display items of a page (from 1), for reading its text back.
    const DisplayPage &displayPage(int page) const;
    // Where characters from..from+len of a text run stand on its page, in
    // twips: the run's height, and the part of its width those characters
    // take.
    QRect runTextBox(int page, int run, int from, int len) const;

    // The properties written into PDF files; the title also names print jobs.
    const PdfProperties &pdfProperties() const;
    void setPdfProperties(const PdfProperties &properties);

    // Draws page (from 1) with the painter, one twip becoming `scale` painter
    // units. Lines keep at least one device pixel of width.
    void paintPage(int page, QPainter *painter, double scale = 1.0) const;

    // Writes pages first..last (from 1; last 0 means the last page) as a PDF
    // file. Throws Failure.
    void writePdf(const QString &path, int firstPage = 1, int lastPage = 0) const;

    // For tests and diagnostics: the text runs of a page with their places.
    struct TextRunInfo
    {
        QString text;
        int x = 0;        // left end of the text
        int baseline = 0; // baseline
        int width = 0;
        QString family; // first family of the font
        int sizeTwips = 0;
        bool bold = false;
    };
    std::vector<TextRunInfo> textRuns(int page) const;
    struct FillInfo
    {
        QRect rect;
        QColor color;
    };
    std::vector<FillInfo> fills(int page) const;
    // Horizontal and vertical grid lines of a page, as rectangles' edges:
    // each entry is one grid block (a run of table rows with the same columns).
    struct GridInfo
    {
        std::vector<int> xs; // column edges, left to right
        std::vector<int> ys; // row edges, top to bottom
    };
    std::vector<GridInfo> grids(int page) const;
    struct PictureInfo
    {
        QRect rect;
        QImage image;
    };
    std::vector<PictureInfo> pictures(int page) const;
    // Width of a text in the current font, in twips.
    double textWidth(const QString &text) const;
    // Height of one line in the current font, in twips.
    int lineHeight() const;

private:
    std::unique_ptr<DocumentLayout> d;
};

} // namespace hof
