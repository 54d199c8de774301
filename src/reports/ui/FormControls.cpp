#include "reports/ui/FormControls.h"

#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/GridView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace hof::form {

int px(int twips)
{
    return Twips::toPixels(twips);
}

// The Windows Chinese faces are mapped to installed ones by name; the
// fallbacks keep Chinese text readable where no mapping was installed.
QFont chineseFont(const QString &face, qreal points)
{
    QFont f;
    f.setFamilies({face, QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Serif CJK TC"),
                   QStringLiteral("Noto Sans CJK TC")});
    f.setPointSizeF(points);
    return f;
}

QFont romanFont(qreal points, bool bold)
{
    QFont f;
    // The business date line mixes Chinese into this face; the Traditional
    // Chinese faces behind it supply those glyphs.
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                   QStringLiteral("DejaVu Serif"), QStringLiteral("AR PL UMing TW"),
                   QStringLiteral("Noto Serif CJK TC")});
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Buttons, check boxes and options fill with their own background role
// (Button), frames with Window; field backgrounds are Base.
void setBackground(QWidget *w, const QColor &colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), colour);
    w->setPalette(p);
}

void setFieldBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    return l;
}

// A label placed by its top-left corner only; it takes the size of its text.
QLabel *makeAutoLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, int x,
                      int y)
{
    QLabel *l = makeLabel(parent, name, text, font);
    l->move(px(x), px(y));
    l->adjustSize();
    return l;
}

QLineEdit *makeDateField(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(geometry);
    t->setFont(romanFont(14.25, true));
    t->setAlignment(Qt::AlignCenter);
    setFieldBackground(t, kDateBack);
    return t;
}

QPushButton *makePlainButton(QWidget *parent, const QString &name, const QString &caption,
                             const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

// The grey picture-style buttons of the design, without pictures: the
// caption alone says what each one does.
QPushButton *makeGreyButton(QWidget *parent, const QString &name, const QString &caption,
                            const QRect &geometry)
{
    QPushButton *b = makePlainButton(parent, name, caption, geometry);
    b->setFont(chineseFont(QStringLiteral("細明體"), 12));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, kButtonGrey);
    // Disabled captions keep the style's grey, so a button blocked during a
    // report run looks blocked.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::ButtonText, Qt::black);
    b->setPalette(p);
    return b;
}

QCheckBox *makeCheck(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    setBackground(c, kPanelBack);
    return c;
}

QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    g->setGeometry(geometry);
    setBackground(g, kPanelBack);
    return g;
}

GridView *makeGrid(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *g = new GridView(parent);
    g->setObjectName(name);
    g->setGeometry(geometry);
    g->grid()->setObjectName(name);
    return g;
}

} // namespace hof::form
