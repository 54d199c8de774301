#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <list>
#include <optional>
#include <vector>

class QKeyEvent;
class QMouseEvent;

namespace hof {

class ReportDocument;

// Shows one page of a report document, or two facing pages, at a zoom on the
// preview's dark blue background. Pages are painted when they are shown and
// a few are kept as images, so a document of thousands of pages costs no
// more than one of a few.
//
// The zoom is a percentage of the page's real size on this screen, or one of
// two fits that follow the window: the page's width, or the whole page.
// Ctrl+wheel and the zoom keys step it; the plain wheel scrolls within the
// page and asks for the next or previous page at the page's ends.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, WholePage };

    // The zoom a report opens at when the user kept none of their own.
    static constexpr int kReportZoom = 80;

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const ReportDocument *doc);
    const ReportDocument *document() const { return m_doc; }

    int page() const { return m_page; }
    void setPage(int page);
    // The zoom in percent: the one set, or what a fit gives in this window.
    int zoom() const;
    // A fixed percentage (10 to 500); ends any fit.
    void setZoom(int percent);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    bool facingPages() const { return m_facing; }
    void setFacingPages(bool on);

    // One step up or down the zoom ladder from the zoom now shown.
    void zoomIn();
    void zoomOut();
    // Ctrl++ (or Ctrl+=), Ctrl+-, Ctrl+0 whole page, Ctrl+1 real size,
    // Ctrl+2 page width. True when the key was one of them.
    bool handleZoomKey(QKeyEvent *event);

    // The zoom as kept in the settings store ("80", "fit-width",
    // "whole-page"), and back; false for a text that is none of them.
    QString zoomSetting() const;
    bool applyZoomSetting(const QString &text);

    // Scrolls to the foot of the page (the previous page, reached by the
    // wheel, is entered from below).
    void scrollToBottom();

    // Drops cached page images (the document changed) and repaints.
    void refresh();

    // Screen pixels per twip at the current zoom.
    double scale() const;
    // Screen pixels per inch of the page at 100 %: the screen's physical
    // resolution where it reports a believable one.
    double realDpi() const;
    // Pages painted since the view was made (painting is on demand).
    int pagesPainted() const { return m_painted; }

    // Boxes (twips) drawn over the pages shown, such as the matches of a
    // search; the current one stands out. Boxes of pages not shown cost
    // nothing.
    struct Highlight
    {
        int page = 0;
        QRect box;
        bool current = false;
    };
    void setHighlights(std::vector<Highlight> highlights);
    const std::vector<Highlight> &highlights() const { return m_highlights; }
    // Scrolls so that the box (twips) of the page shown is in view.
    void ensureVisible(int page, const QRect &box);
    // Scrolls the page shown so that this height (twips) stands at the top.
    void scrollToTwips(int top);

    // Text the user marked by dragging the mouse over the page, as it goes
    // to the clipboard; empty when nothing is marked.
    QString selectedText() const;
    int selectionPage() const { return m_selectionPage; }
    const std::vector<int> &selectedRuns() const { return m_selectedRuns; }
    void clearSelection();
    // Puts the marked text on the clipboard (Ctrl+C); false with nothing marked.
    bool copySelection() const;
    // Where a point of the view lies: the page (0 when on none) and the
    // twips on it.
    int pageAt(const QPoint &viewPoint, QPoint *twips = nullptr) const;
    // The view point of a place (twips) on the page shown.
    QPoint viewPoint(int page, const QPoint &twips) const;

signals:
    // The user changed the zoom (wheel, key or fit).
    void zoomChangedByUser();
    // The wheel went on past the end (+1) or the top (-1) of the page.
    void pageTurnRequested(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Cached
    {
        int page = 0;
        quint64 generation = 0;
        double scale = 0;
        QImage image;
    };
    QImage pageImage(int page);
    QSize pageSizePixels() const;
    QSize contentSize() const;
    void updateScrollBars();
    // Applies a zoom change. The point of the page at `anchor` (viewport
    // coordinates) stays where it is; without one the page keeps the line at
    // the top of the window there, so the heading being read stays in view.
    void changeZoom(Fit fit, int percent, std::optional<QPoint> anchor = std::nullopt);
    // One step of the zoom ladder up (+1) or down (-1).
    void stepZoom(int direction, std::optional<QPoint> anchor);
    // Where page (m_page + index) stands in the viewport.
    QRect pageRect(int index) const;
    void updateSelection(const QPoint &viewPoint);

    const ReportDocument *m_doc = nullptr;
    int m_page = 1;
    int m_zoom = kReportZoom;
    Fit m_fit = Fit::None;
    bool m_facing = false;
    int m_zoomWheel = 0; // wheel travel not yet turned into a zoom step
    int m_turnWheel = 0; // wheel travel past the page's end
    int m_painted = 0;
    std::list<Cached> m_cache; // most recently used first
    std::vector<Highlight> m_highlights;
    int m_selectionPage = 0;
    QPoint m_selectionStart; // twips
    std::vector<int> m_selectedRuns;
};

} // namespace hof
