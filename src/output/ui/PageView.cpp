/*
 * Shows a report document as one page or two side by side, scaled from twips to screen pixels.
 * scale() turns the screen's resolution, the zoom percentage, the fit and the facing mode into
 * pixels per twip, and every layout step builds on it. Those steps are the page size, the content
 * size with its gaps, each page's place in the viewport and the scroll-bar ranges. paintEvent
 * draws page images from a small most-recently-used cache keyed by page, document generation and
 * scale, then draws the highlights and the mouse selection over them. Zoom, fit and facing changes
 * must recompute the scroll-bar ranges before any scroll position is set, because the scroll bars
 * clamp values to their old range.
 */
#include "output/ui/PageView.h"

#include "output/DisplayPage.h"
#include "output/PageTextPicker.h"
#include "output/ReportDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace hof {

namespace {
constexpr int kGap = 16;             // pixels around and between pages
constexpr int kShadow = 4;           // drop shadow of a page
// Limit of m_cache; pageImage drops the least recently used image beyond it.
constexpr size_t kCached = 6;        // page images kept
const QColor kBackground(0, 0, 128); // &H00800000&
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 500;
// Qt reports wheel travel in eighths of a degree, and a standard notch of 15 degrees gives 120.
constexpr int kNotch = 120; // wheel travel of one notch
// Must stay in ascending order: stepZoom finds its neighbours by searching forwards for the first
// larger step and backwards for the first smaller one.
constexpr std::array kZoomSteps{10,  25,  33,  50,  67,  75,  80,  90,  100,
                                110, 125, 150, 175, 200, 250, 300, 400, 500};
// The two fit forms as stored by zoomSetting and read back by applyZoomSetting; a fixed zoom is
// stored as its number.
const QString kFitWidth = QStringLiteral("fit-width");
const QString kWholePage = QStringLiteral("whole-page");
} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, kBackground);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    // Strong focus lets the zoom keys and Ctrl+C reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

// Only the pointer is kept, so the document must outlive its use here; refresh drops images and
// selection that belonged to the previous document.
void PageView::setDocument(const ReportDocument *doc)
{
    m_doc = doc;
    refresh();
}

// The page number is not range-checked here; paintEvent and pageAt skip numbers outside 1 to
// pageCount.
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
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    // A fit in force is ended even when the percentage is unchanged, since the shown scale then
    // comes from the fit.
    if (percent == m_zoom && m_fit == Fit::None)
        return;
    changeZoom(Fit::None, percent);
}

void PageView::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    // m_zoom is kept, so leaving the fit later returns to the percentage set before it.
    changeZoom(fit, m_zoom);
}

int PageView::zoom() const
{
    if (m_fit == Fit::None && !m_facing)
        return m_zoom;
    // Under a fit, or with facing pages shrunk to fit, the percentage is derived back from the
    // scale: at 96 dpi a scale of 0.1 pixel per twip gives 0.1 × 1440 / 96 × 100 = 150.
    return int(std::lround(scale() * 1440.0 / realDpi() * 100.0));
}

void PageView::zoomIn()
{
    stepZoom(1, std::nullopt);
}

void PageView::zoomOut()
{
    stepZoom(-1, std::nullopt);
}

void PageView::stepZoom(int direction, std::optional<QPoint> anchor)
{
    // Stepping starts from the zoom shown, not from m_zoom: a width fit showing 87 steps in to 90
    // and out to 80.
    const int now = zoom();
    if (direction > 0) {
        // The smallest step above the zoom shown.
        const auto above =
            std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [now](int step) { return step > now; });
        if (above != kZoomSteps.end())
            changeZoom(Fit::None, *above, anchor);
    } else {
        // The largest step below the zoom shown.
        const auto below =
            std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [now](int step) { return step < now; });
        if (below != kZoomSteps.rend())
            changeZoom(Fit::None, *below, anchor);
    }
    // Emitted even at either end of the ladder, where no step is taken.
    emit zoomChangedByUser();
}

bool PageView::handleZoomKey(QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    // Plus and minus return at once because zoomIn and zoomOut already emit zoomChangedByUser; the
    // other keys fall through to the single emit below.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        changeZoom(Fit::WholePage, m_zoom);
        break;
    case Qt::Key_1:
        changeZoom(Fit::None, 100);
        break;
    case Qt::Key_2:
        changeZoom(Fit::Width, m_zoom);
        break;
    default:
        return false;
    }
    emit zoomChangedByUser();
    return true;
}

QString PageView::zoomSetting() const
{
    switch (m_fit) {
    case Fit::Width:
        return kFitWidth;
    case Fit::WholePage:
        return kWholePage;
    case Fit::None:
        break;
    }
    // A fit stores only its name, so the percentage kept under it is lost from the setting.
    return QString::number(m_zoom);
}

bool PageView::applyZoomSetting(const QString &text)
{
    const QString t = text.trimmed();
    if (t == kFitWidth) {
        setFit(Fit::Width);
        return true;
    }
    if (t == kWholePage) {
        setFit(Fit::WholePage);
        return true;
    }
    bool ok = false;
    const int percent = t.toInt(&ok);
    // Out-of-range numbers are refused rather than clamped, so a bad stored value leaves the zoom
    // unchanged.
    if (!ok || percent < kMinZoom || percent > kMaxZoom)
        return false;
    setZoom(percent);
    return true;
}

// Records which share of the content lies under the anchor, applies the new zoom, then scrolls so
// the same share lies under it again. Example: content 1000 wide in a 600-pixel view scrolled to
// 200 with the anchor at x 300 gives a share of 0.5; at 2000 wide the new scroll is 0.5 × 2000 −
// 300 = 700. The scroll bars take the new ranges before the values are set, since setValue clamps
// to the range in force. An anchor over a gap or margin is clamped to the content's edge.
void PageView::changeZoom(Fit fit, int percent, std::optional<QPoint> anchor)
{
    const QSize before = contentSize();
    const QSize view = viewport()->size();
    // Where the content starts in the viewport: centred when it is smaller
    // than the window, scrolled otherwise (as paintEvent places it).
    auto origin = [](int content, int window, int scrolled) {
        return content < window ? (window - content) / 2.0 : -double(scrolled);
    };
    // The anchor's place in the viewport, and the share of the content under it.
    const QPointF at = anchor ? QPointF(*anchor) : QPointF(view.width() / 2.0, 0.0);
    const double ox = origin(before.width(), view.width(), horizontalScrollBar()->value());
    const double oy = origin(before.height(), view.height(), verticalScrollBar()->value());
    const double fx = before.width() > 0 ? std::clamp((at.x() - ox) / before.width(), 0.0, 1.0) : 0.5;
    const double fy = before.height() > 0 ? std::clamp((at.y() - oy) / before.height(), 0.0, 1.0) : 0.0;
    m_fit = fit;
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    updateScrollBars();
    const QSize after = contentSize();
    horizontalScrollBar()->setValue(int(std::lround(fx * after.width() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(fy * after.height() - at.y())));
    viewport()->update();
}

void PageView::scrollToBottom()
{
    // The maximum follows the last updateScrollBars, so it matches the current zoom.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void PageView::setFacingPages(bool on)
{
    if (on == m_facing)
        return;
    m_facing = on;
    // Facing pages change scale() even at a fixed zoom, so the ranges must be recomputed.
    updateScrollBars();
    viewport()->update();
}

void PageView::refresh()
{
    m_cache.clear();
    // Selected run indexes refer to the old page texts and would mark the wrong text.
    m_selectedRuns.clear();
    m_selectionPage = 0;
    updateScrollBars();
    viewport()->update();
}

double PageView::realDpi() const
{
    // Screens without a size of their own (virtual displays, some
    // projectors) report none or a wild one: then the desktop's resolution.
    const QScreen *s = screen();
    const double physical = s ? s->physicalDotsPerInchX() : 0.0;
    // Readings outside 50 to 600 dpi are taken as unreliable.
    if (physical >= 50.0 && physical <= 600.0)
        return physical;
    return logicalDpiX();
}

double PageView::scale() const
{
    // At 1440 twips per inch, 96 dpi at 80 % gives 96 / 1440 × 0.8 ≈ 0.0533 pixel per twip.
    const double real = realDpi() / 1440.0;
    const double zoomed = real * m_zoom / 100.0;
    if (!m_doc || m_doc->pageWidth() <= 0 || m_doc->pageHeight() <= 0)
        return zoomed;
    // Fits are measured on the window without scroll bars, so that showing
    // a bar cannot change the fit that made it appear.
    const int pages = m_facing ? 2 : 1;
    const QSize full = maximumViewportSize();
    const double pageWidths = double(pages) * m_doc->pageWidth();
    // Example: a 1000-pixel window and a page 12000 twips wide give a width fit of (1000 − 32) /
    // 12000 ≈ 0.081.
    const double widthFit = (full.width() - (pages + 1) * kGap) / pageWidths;
    const double heightFit = double(full.height() - 2 * kGap) / m_doc->pageHeight();
    double s = zoomed;
    switch (m_fit) {
    case Fit::WholePage:
        s = std::min(widthFit, heightFit);
        break;
    case Fit::Width:
        s = widthFit;
        // A page taller than the window at width fit will bring up a vertical bar, so its width is
        // taken off beforehand.
        if (m_doc->pageHeight() * s + 2 * kGap > full.height()) {
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
            s = (full.width() - bar - (pages + 1) * kGap) / pageWidths;
        }
        break;
    case Fit::None:
        // Two facing pages are made smaller when needed so that both are seen whole.
        if (m_facing)
            s = std::min(zoomed, std::min(widthFit, heightFit));
        break;
    }
    // Every fit is held to the same 10 to 500 % range as a fixed zoom.
    return std::clamp(s, real * kMinZoom / 100.0, real * kMaxZoom / 100.0);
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
    // Without a document the content is empty, and updateScrollBars then sets zero ranges.
    if (page.isEmpty())
        return QSize();
    const int pages = m_facing ? 2 : 1;
    // One gap before, between and after the pages, and one above and below: two facing pages of
    // 800 × 1100 give 1648 × 1132.
    return QSize(pages * page.width() + (pages + 1) * kGap, page.height() + 2 * kGap);
}

void PageView::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    // The range is zero when the content fits the window, which is also when pageRect centres the
    // pages.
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
    // A fit and facing pages depend on the window size, so the whole view must be repainted; a
    // single page at a fixed zoom only needs new ranges.
    if (m_facing || m_fit != Fit::None)
        viewport()->update();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // Fine-grained wheels (touchpads) send many small steps: one zoom
        // step per notch of travel.
        m_zoomWheel += dy;
        // The point under the mouse stays under it.
        const QPoint under = event->position().toPoint();
        // Example: a touchpad sending 30 per event makes one zoom step every four events, and the
        // remainder carries over.
        while (m_zoomWheel >= kNotch) {
            m_zoomWheel -= kNotch;
            stepZoom(1, under);
        }
        while (m_zoomWheel <= -kNotch) {
            m_zoomWheel += kNotch;
            stepZoom(-1, under);
        }
        event->accept();
        return;
    }
    // Any plain wheel movement drops zoom travel left over from an earlier Ctrl+wheel.
    m_zoomWheel = 0;
    const QScrollBar *bar = verticalScrollBar();
    const bool atEnd = dy < 0 && bar->value() >= bar->maximum();
    const bool atTop = dy > 0 && bar->value() <= bar->minimum();
    if (!atEnd && !atTop) {
        // Travel past the end counts only while the bar stays at that end; scrolling inside the
        // page restarts it.
        m_turnWheel = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // The page turns after a full notch beyond its end, so that scrolling
    // down to the foot of a page does not skip on to the next one.
    m_turnWheel += dy;
    if (std::abs(m_turnWheel) >= kNotch) {
        m_turnWheel = 0;
        // Negative travel means the wheel turned towards the user, which moves down, so it asks
        // for the next page.
        emit pageTurnRequested(dy < 0 ? 1 : -1);
    }
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    // Zoom keys come first so the scroll area does not take Ctrl+- and the others as scrolling.
    if (handleZoomKey(event))
        return;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Requires m_doc, which paintEvent checks before calling. The scale is compared exactly, so any
// zoom change, or a window resize under a fit, paints new images, and the generation keeps a
// rebuilt document from showing stale ones.
QImage PageView::pageImage(int page)
{
    const double s = scale();
    const quint64 generation = m_doc->generation();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->page == page && it->generation == generation && it->scale == s) {
            // A hit is moved to the front without copying, keeping the list in order of use.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().image;
        }
    }
    const qreal dpr = devicePixelRatioF();
    const QSize size = pageSizePixels();
    // Sized in device pixels and tagged with the ratio, so the page stays sharp on high-density
    // screens while drawing at its logical size.
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    {
        // The painter is scoped so it finishes before the image is cached and returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_doc->paintPage(page, &painter, s);
    }
    ++m_painted;
    m_cache.push_front({page, generation, s, image});
    if (m_cache.size() > kCached)
        m_cache.pop_back();
    return image;
}

QRect PageView::pageRect(int index) const
{
    const QSize page = pageSizePixels();
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    // Centred when the pages are smaller than the window, scrolled otherwise.
    const int x0 = content.width() < view.width() ? (view.width() - content.width()) / 2
                                                  : -horizontalScrollBar()->value();
    const int y0 = content.height() < view.height() ? (view.height() - content.height()) / 2
                                                    : -verticalScrollBar()->value();
    // Index 0 is the left page and 1 the right; the placement matches the origin used in
    // changeZoom.
    return QRect(x0 + kGap + index * (page.width() + kGap), y0 + kGap, page.width(), page.height());
}

int PageView::pageAt(const QPoint &viewPoint, QPoint *twips) const
{
    if (!m_doc)
        return 0;
    const int pages = m_facing ? 2 : 1;
    for (int i = 0; i < pages; ++i) {
        const int number = m_page + i;
        const QRect rect = pageRect(i);
        // Gaps, the background and page numbers past the document give 0.
        if (number < 1 || number > m_doc->pageCount() || !rect.contains(viewPoint))
            continue;
        if (twips) {
            const double s = scale();
            *twips = QPoint(int(std::lround((viewPoint.x() - rect.left()) / s)),
                            int(std::lround((viewPoint.y() - rect.top()) / s)));
        }
        return number;
    }
    return 0;
}

QPoint PageView::viewPoint(int page, const QPoint &twips) const
{
    // The inverse of pageAt; a page not shown yields a point outside the viewport.
    const QRect rect = pageRect(page - m_page);
    const double s = scale();
    return QPoint(rect.left() + int(std::lround(twips.x() * s)),
                  rect.top() + int(std::lround(twips.y() * s)));
}

void PageView::setHighlights(std::vector<Highlight> highlights)
{
    m_highlights = std::move(highlights);
    viewport()->update();
}

void PageView::ensureVisible(int page, const QRect &box)
{
    if (page != m_page && !(m_facing && page == m_page + 1))
        return;
    const double s = scale();
    // Content coordinates: the page's place without the scrolling.
    const int index = page - m_page;
    const QSize size = pageSizePixels();
    // Content coordinates leave out the centring offset, which only occurs when there is nothing
    // to scroll.
    const int left = kGap + index * (size.width() + kGap) + int(box.left() * s);
    const int top = kGap + int(box.top() * s);
    const int right = left + int(std::ceil(box.width() * s));
    const int bottom = top + int(std::ceil(box.height() * s));
    const QSize view = viewport()->size();
    const int margin = 40;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // When the box is larger than the view, its left and top edges win over its right and bottom.
    if (left - margin < h->value())
        h->setValue(left - margin);
    else if (right + margin > h->value() + view.width())
        h->setValue(right + margin - view.width());
    if (top - margin < v->value())
        v->setValue(top - margin);
    else if (bottom + margin > v->value() + view.height())
        v->setValue(bottom + margin - view.height());
    viewport()->update();
}

void PageView::scrollToTwips(int top)
{
    // The page's top gap stays above the place, as a margin.
    verticalScrollBar()->setValue(int(std::lround(top * scale())));
    viewport()->update();
}

void PageView::clearSelection()
{
    // Skips the repaint when nothing was marked.
    if (m_selectedRuns.empty() && m_selectionPage == 0)
        return;
    m_selectedRuns.clear();
    m_selectionPage = 0;
    viewport()->update();
}

QString PageView::selectedText() const
{
    if (!m_doc || m_selectedRuns.empty())
        return QString();
    return PageTextPicker::text(*m_doc, m_selectionPage, m_selectedRuns);
}

bool PageView::copySelection() const
{
    const QString text = selectedText();
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Focus is taken so a following Ctrl+C reaches keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    m_selectedRuns.clear();
    QPoint twips;
    // A press off every page sets the selection page to 0, and later moves then mark nothing.
    m_selectionPage = pageAt(event->position().toPoint(), &twips);
    m_selectionStart = twips;
    viewport()->update();
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_selectionPage > 0)
        updateSelection(event->position().toPoint());
    event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selectionPage > 0)
        updateSelection(event->position().toPoint());
    event->accept();
}

void PageView::updateSelection(const QPoint &point)
{
    // The drag stays on the page it began on, however far the mouse goes.
    const QRect rect = pageRect(m_selectionPage - m_page);
    const QPoint clamped(std::clamp(point.x(), rect.left(), rect.right()),
                         std::clamp(point.y(), rect.top(), rect.bottom()));
    const double s = scale();
    const QPoint end(int(std::lround((clamped.x() - rect.left()) / s)),
                     int(std::lround((clamped.y() - rect.top()) / s)));
    // Normalising lets a drag go up or to the left of its start.
    m_selectedRuns =
        PageTextPicker::runsIn(*m_doc, m_selectionPage, QRect(m_selectionStart, end).normalized());
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    if (!m_doc || m_doc->pageCount() == 0)
        return;
    const int pages = m_facing ? 2 : 1;
    const double s = scale();
    for (int i = 0; i < pages; ++i) {
        const int number = m_page + i;
        if (number < 1 || number > m_doc->pageCount())
            continue;
        const QRect rect = pageRect(i);
        // The shadow is drawn before the page, so only its offset edge shows.
        painter.fillRect(rect.translated(kShadow, kShadow), QColor(0, 0, 40));
        painter.drawImage(rect.topLeft(), pageImage(number));
        auto onScreen = [&](const QRect &box) {
            return QRectF(rect.left() + box.left() * s, rect.top() + box.top() * s, box.width() * s,
                          box.height() * s);
        };
        // Marks go over the page image, multiplied so that the text under
        // them stays black and readable.
        painter.save();
        // Multiplying tints the white paper while black text stays black.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        for (const Highlight &h : m_highlights) {
            if (h.page == number)
                painter.fillRect(onScreen(h.box), h.current ? QColor(255, 150, 50) : QColor(255, 235, 60));
        }
        if (number == m_selectionPage) {
            // A report being rebuilt may have fewer texts than were marked.
            const DisplayPage &pg = m_doc->displayPage(number);
            for (int run : m_selectedRuns) {
                // Bounds-checked because the document may have been rebuilt since the runs were
                // picked.
                if (size_t(run) < pg.runs.size())
                    painter.fillRect(
                        onScreen(m_doc->runTextBox(number, run, 0, int(pg.runs[size_t(run)].len))),
                        QColor(150, 190, 255));
            }
        }
        painter.restore();
    }
}

} // namespace hof
