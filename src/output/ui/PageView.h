#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <list>

namespace hof {

class ReportDocument;

// Shows one page of a report document, or two facing pages, at a zoom on the
// preview's dark blue background. Pages are painted when they are shown and
// a few are kept as images, so a document of thousands of pages costs no
// more than one of a few.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const ReportDocument *doc);
    const ReportDocument *document() const { return m_doc; }

    int page() const { return m_page; }
    void setPage(int page);
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    bool facingPages() const { return m_facing; }
    void setFacingPages(bool on);

    // Drops cached page images (the document changed) and repaints.
    void refresh();

    // Screen pixels per twip at the current zoom.
    double scale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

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

    const ReportDocument *m_doc = nullptr;
    int m_page = 1;
    int m_zoom = 80;
    bool m_facing = false;
    std::list<Cached> m_cache; // most recently used first
};

} // namespace hof
