#pragma once

#include "foundation/StatusTarget.h"

#include <QColor>
#include <QWidget>

namespace hof {

// A sunken panel with a caption and a progress fill from the left: the
// status bar of a window, and the message area of the message dialog.
class StatusPanel : public QWidget, public StatusTarget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    void setCaption(const QString &caption) override;
    QString caption() const override { return m_caption; }
    void setFloodPercent(int percent) override;
    int floodPercent() const { return m_flood; }

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    QColor floodColor() const { return m_floodColor; }
    void setFloodColor(const QColor &color);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    int m_flood = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wordWrap = false;
    QColor m_floodColor;
    bool m_pressed = false;
};

} // namespace hof
