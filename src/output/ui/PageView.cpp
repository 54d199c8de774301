#include "output/ui/PageView.h"

#include "output/ReportDocument.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace hof {

namespace {
constexpr int kGap = 16;             // pixels around and between pages
constexpr int kShadow = 4;           // drop shadow of a page
constexpr size_t kCached = 6;        // page images kept
const QColor kBackground(0, 0, 128); // &H00800000&
} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, kBackground);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PageView::setDocument(const ReportDocument *doc)
{
    m_doc = doc;
    refresh();
}

void PageView::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void PageView::setZoom(int percent)
{
    percent = std::clamp(percent, 10, 500);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    updateScrollBars();
    viewport()->update();
}

void PageView::setFacingPages(bool on)
{
    if (on == m_facing)
        return;
    m_facing = on;
    updateScrollBars();
    viewport()->update();
}

void PageView::refresh()
{
    m_cache.clear();
    updateScrollBars();
    viewport()->update();
}

double PageView::scale() const
{
    const double zoomed = logicalDpiX() / 1440.0 * m_zoom / 100.0;
    if (!m_facing || !m_doc || m_doc->pageWidth() <= 0 || m_doc->pageHeight() <= 0)
        return zoomed;
    // Two facing pages are made smaller when needed so that both are seen whole.
    const QSize view = viewport()->size();
    const double fitWidth = double(view.width() - 3 * kGap) / (2.0 * m_doc->pageWidth());
    const double fitHeight = double(view.height() - 2 * kGap) / m_doc->pageHeight();
    return std::max(0.01, std::min(zoomed, std::min(fitWidth, fitHeight)));
}

QSize PageView::pageSizePixels() const
{
    if (!m_doc)
        return QSize();
    return QSize(int(std::lround(m_doc->pageWidth() * scale())),
                 int(std::lround(m_doc->pageHeight() * scale())));
}

QSize PageView::contentSize() const
{
    const QSize page = pageSizePixels();
    if (page.isEmpty())
        return QSize();
    const int pages = m_facing ? 2 : 1;
    return QSize(pages * page.width() + (pages + 1) * kGap, page.height() + 2 * kGap);
}

void PageView::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (m_facing)
        viewport()->update();
}

QImage PageView::pageImage(int page)
{
    const double s = scale();
    const quint64 generation = m_doc->generation();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->page == page && it->generation == generation && it->scale == s) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().image;
        }
    }
    const qreal dpr = devicePixelRatioF();
    const QSize size = pageSizePixels();
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_doc->paintPage(page, &painter, s);
    }
    m_cache.push_front({page, generation, s, image});
    if (m_cache.size() > kCached)
        m_cache.pop_back();
    return image;
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    if (!m_doc || m_doc->pageCount() == 0)
        return;
    const QSize page = pageSizePixels();
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    // Centred when the pages are smaller than the window, scrolled otherwise.
    int x0 = content.width() < view.width() ? (view.width() - content.width()) / 2
                                            : -horizontalScrollBar()->value();
    const int y0 = content.height() < view.height() ? (view.height() - content.height()) / 2
                                                    : -verticalScrollBar()->value();
    const int pages = m_facing ? 2 : 1;
    for (int i = 0; i < pages; ++i) {
        const int number = m_page + i;
        if (number < 1 || number > m_doc->pageCount())
            continue;
        const QRect rect(x0 + kGap + i * (page.width() + kGap), y0 + kGap, page.width(), page.height());
        painter.fillRect(rect.translated(kShadow, kShadow), QColor(0, 0, 40));
        painter.drawImage(rect.topLeft(), pageImage(number));
    }
}

} // namespace hof
