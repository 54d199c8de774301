#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace hof {

class GridView;

// The controls of the main window as its design draws them: fonts, colours
// and the small factories that make each kind of control. Positions and
// sizes come in twips (Twips::toPixelRect) or, for px(), a single length.
namespace form {

// Colours of the design.
inline const QColor kDarkBlue(0, 0, 192);
inline const QColor kDateBack(128, 255, 255);
inline const QColor kPanelBack(255, 224, 192);
inline const QColor kButtonGrey(192, 192, 192);

int px(int twips);
QFont chineseFont(const QString &face, qreal points);
QFont romanFont(qreal points, bool bold);
void setBackground(QWidget *w, const QColor &colour);
void setFieldBackground(QWidget *w, const QColor &colour);
void setTextColour(QWidget *w, const QColor &colour);
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font);
QLabel *makeAutoLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, int x,
                      int y);
QLineEdit *makeDateField(QWidget *parent, const QString &name, const QRect &geometry);
QPushButton *makeGreyButton(QWidget *parent, const QString &name, const QString &caption,
                            const QRect &geometry);
QPushButton *makePlainButton(QWidget *parent, const QString &name, const QString &caption,
                             const QRect &geometry);
QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry);
QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry);
GridView *makeGrid(QWidget *parent, const QString &name, const QRect &geometry);

} // namespace form
} // namespace hof
