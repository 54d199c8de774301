/*
 * Draws a sunken framed panel with a caption and a fill that grows from the left to the flood
 * percent, and emits clicked for a left-button press and release inside it. Each setter stores its
 * value and schedules a repaint, except setFloodPercent, which repaints at once while the panel is
 * visible. paintEvent draws the caption twice: once in the normal text colour, then again clipped
 * to the filled part in a pen that contrasts with the fill. The press and release handlers share
 * m_pressed so that a click needs both halves.
 */
#include "foundation/ui/StatusPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace hof {

namespace {
constexpr int kTextMargin = 4;
}

StatusPanel::StatusPanel(QWidget *parent)
    : QWidget(parent), m_floodColor(palette().color(QPalette::Highlight))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StatusPanel::setCaption(const QString &caption)
{
    // An unchanged caption returns early, so repeated status updates with the same text cause no
    // repaint.
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void StatusPanel::setFloodPercent(int percent)
{
    // Clamping comes before the comparison, so 150 and 100 count as equal and the second call
    // paints nothing; negative values become 0.
    percent = qBound(0, percent, 100);
    if (percent == m_flood)
        return;
    m_flood = percent;
    // Builders move the fill between statements without letting events run;
    // paint now so the progress is seen while the window is busy.
    if (isVisible())
        repaint();
    else
        update();
}

void StatusPanel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void StatusPanel::setWordWrap(bool on)
{
    m_wordWrap = on;
    update();
}

void StatusPanel::setFloodColor(const QColor &color)
{
    m_floodColor = color;
    update();
}

QSize StatusPanel::sizeHint() const
{
    const QFontMetrics fm(font());
    // Margins on both sides plus 4 for the 2-pixel frame inset each side, e.g. a 100-pixel caption
    // asks for 112 pixels; the height is the font height plus 8.
    return QSize(fm.horizontalAdvance(m_caption) + 2 * kTextMargin + 4, fm.height() + 2 * kTextMargin);
}

void StatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));

    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    frame.frameShape = QFrame::Panel;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);

    // The inset keeps drawing inside the 1-pixel frame; the text is narrowed only horizontally, so
    // vertical alignment uses the full inner height.
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const QRect textRect = inner.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const int flags = int(m_alignment) | (m_wordWrap ? int(Qt::TextWordWrap) : 0);
    // Messages built for message boxes end their lines with CR LF.
    QString shown = m_caption;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(textRect, flags, shown);

    if (m_flood > 0) {
        // The flooded part shows the caption in the contrasting colour so it
        // stays readable while the bar is lit.
        QRect filled = inner;
        // Integer arithmetic truncates: a 200-pixel inner width at 37 percent fills 74 pixels, and
        // 100 percent fills it exactly.
        filled.setWidth(inner.width() * m_flood / 100);
        p.save();
        p.setClipRect(filled);
        p.fillRect(filled, m_floodColor);
        // Fills with lightness under 140 get white text, lighter fills get black.
        p.setPen(m_floodColor.lightness() < 140 ? QColor(Qt::white) : QColor(Qt::black));
        p.drawText(textRect, flags, shown);
        p.restore();
    }
}

void StatusPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void StatusPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the test, so a release after any press resets the flag and a release without
    // an earlier left press never emits.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace hof
