#pragma once

#include "output/DisplayPage.h"
#include "output/DocumentFonts.h"
#include "output/LineBreaker.h"
#include "output/ReportDocument.h"
#include "output/TableFormatCache.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace hof {

// The state of a report document and its layout: the settings the builders
// give it, the print position, the flow through page columns and pages,
// tables with their repeated headings, and the pages as display items.
// ReportDocument is its public face; this is where the work happens.
class DocumentLayout
{
public:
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
    DocumentFonts fonts;

    int textAlign = ReportDocument::taLeftTop;
    int currentX = 0;
    int currentY = 0;
    QChar colSep = QLatin1Char('|');
    QChar rowSep = QLatin1Char(';');
    int tableBorder = ReportDocument::tbAll;
    int pageColumns = 1;

    bool docOpen = false;
    // Nothing is laid out and no page is made (ReportDocument::setLayoutSkipped).
    bool layoutSkipped = false;
    std::vector<DisplayPage> pages;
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

    TableFormatCache formats;

    // Sections named by the builders: the page receiving the flow and how
    // many text runs it held when each was named, turned into the page and
    // place of the section's first text when the document ends.
    struct SectionMark
    {
        QString title;
        int page = 0;
        size_t runs = 0;
    };
    std::vector<SectionMark> marks;
    std::vector<ReportDocument::Section> sections; // placed when the document ends
    std::vector<ReportDocument::Section> placeSections() const;

    std::function<void()> endDocHandler;
    quint64 generation = 0;
    PdfProperties properties;

    int pageW() const { return pageExtent(orientation == QPageLayout::Landscape); }
    int pageH() const { return pageExtent(orientation != QPageLayout::Landscape); }
    int bottomLimit() const { return pageH() - marginBottom; }

    // Horizontal extent of the column receiving output; an overlay draws on
    // the whole page between the margins.
    int columnCount() const { return overlayPage >= 0 ? 1 : pageColumns; }
    int columnWidth() const
    {
        const int n = columnCount();
        const int usable = pageW() - marginLeft - marginRight;
        return std::max(1, (usable - (n - 1) * ReportDocument::kColumnGap) / n);
    }
    int columnLeft() const
    {
        const int c = overlayPage >= 0 ? 0 : column;
        return marginLeft + c * (columnWidth() + ReportDocument::kColumnGap);
    }
    int columnRight() const { return columnLeft() + columnWidth(); }

    // The page receiving output: the overlay page while one is open.
    int targetIndex() const { return overlayPage >= 0 ? overlayPage : page; }
    DisplayPage &target() { return pages[size_t(targetIndex())]; }

    // The current font.
    FontEntry &font()
    {
        if (fontIndex < 0)
            fontIndex = fonts.find(fontName, int(std::lround(fontSize * 20.0)), fontBold);
        return fonts[size_t(fontIndex)];
    }

    void ensureOpen()
    {
        if (!docOpen && overlayPage < 0)
            startDoc();
    }
    void startDoc();

    void paragraph(const QString &text);
    void text(const QString &text);
    void addTable(const QString &format, const QString &header, const QString &body,
                  const QColor &headerShade, const QColor &bodyShade, bool continueTable);

private:
    // One line of a table cell, measured.
    struct CellLine
    {
        int col = 0;
        int font = 0;
        int line = 0;           // line number within the cell
        int lines = 0;          // lines of the cell
        LineBreaker::Span span; // its width as drawn
        quint16 condense = DisplayPage::kFullWidth;
    };

    // The long side of the paper when `longSide`, else the short side.
    int pageExtent(bool longSide) const
    {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        const int w = int(std::lround(mm.width() * 1440.0 / 25.4));
        const int h = int(std::lround(mm.height() * 1440.0 / 25.4));
        return longSide ? std::max(w, h) : std::min(w, h);
    }

    void newPage();
    void nextColumn();
    bool breakIfNeeded(int top, int height);
    void reached(int y);
    int tableLeft(const TableFormat &fmt) const;
    int measureRow(const QString &s, qsizetype off, qsizetype len, const TableFormat &fmt, FontEntry &f);
    CellLine fitWord(int col, FontEntry &f, const QChar *p, qsizetype off, qsizetype len, double room);
    void emitRow(const QString &s, const TableFormat &fmt, int x, int y, int height, const QColor &shade,
                 FontEntry &f);
    void printRows(const QString &text, qsizetype n, const TableFormat &fmt, const QColor &shade,
                   bool repeatHeading, bool keepWithNext);
    void printHeading();

    std::vector<CellLine> m_cellLines;      // scratch, reused for every row
    size_t m_gridRowsHint = 0;              // longest grid block so far: rows a new block reserves
    std::vector<LineBreaker::Span> m_spans; // scratch
};

} // namespace hof
