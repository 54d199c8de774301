/*
 * Turns a face name from a report into an ordered list of font families: families() builds the
 * list, install() registers the same lists as QFont substitutions for every Windows Kai and Ming
 * name, and reportFont() and uiFont() build fonts from such lists.
 */
#include "output/ReportFonts.h"

#include <QFontDatabase>

namespace hof {

namespace {

const QString &kaiFace()
{
    static const QString face = QStringLiteral("AR PL UKai TW");
    return face;
}
const QString &mingFace()
{
    static const QString face = QStringLiteral("AR PL UMing TW");
    return face;
}
const QString &serifTC()
{
    static const QString face = QStringLiteral("Noto Serif CJK TC");
    return face;
}
const QString &sansTC()
{
    static const QString face = QStringLiteral("Noto Sans CJK TC");
    return face;
}

// Chinese names must match exactly, while the Latin spellings ignore case.
bool isKai(const QString &name)
{
    return name == QStringLiteral("標楷體") ||
           name.compare(QStringLiteral("DFKai-SB"), Qt::CaseInsensitive) == 0;
}

bool isMing(const QString &name)
{
    return name == QStringLiteral("細明體") || name == QStringLiteral("新細明體") ||
           name.compare(QStringLiteral("MingLiU"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("PMingLiU"), Qt::CaseInsensitive) == 0;
}

} // namespace

// An empty name gets the Kai list without the Ming face; any other unknown name stays first,
// followed by the serif, Ming and sans fallbacks, never Kai.
QStringList ReportFonts::families(const QString &name)
{
    if (isKai(name))
        return {kaiFace(), serifTC(), mingFace(), sansTC()};
    if (isMing(name))
        return {mingFace(), serifTC(), kaiFace(), sansTC()};
    if (name.isEmpty())
        return {kaiFace(), serifTC(), sansTC()};
    return {name, serifTC(), mingFace(), sansTC()};
}

QString ReportFonts::latinCompanion()
{
    return QStringLiteral("Liberation Serif");
}

void ReportFonts::install()
{
    // mid(1) drops the leading face, which each loop puts back itself, so each substitution list
    // equals families() for that name.
    const QStringList kai = families(QStringLiteral("標楷體")).mid(1);
    const QStringList ming = families(QStringLiteral("細明體")).mid(1);
    for (const QString &name : {QStringLiteral("標楷體"), QStringLiteral("DFKai-SB")}) {
        // insertSubstitutions appends to any list already there, so removing first keeps a second
        // install() from doubling it.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, QStringList{kaiFace()} + kai);
    }
    for (const QString &name : {QStringLiteral("細明體"), QStringLiteral("新細明體"),
                                QStringLiteral("MingLiU"), QStringLiteral("PMingLiU")}) {
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, QStringList{mingFace()} + ming);
    }
}

QFont ReportFonts::reportFont(const QString &name, int sizeTwips, bool bold)
{
    QFont font;
    font.setFamilies(families(name));
    // The twips value goes in unchanged as pixels; zero or a negative size becomes 1, since a
    // pixel size must be positive.
    font.setPixelSize(std::max(1, sizeTwips));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QFont ReportFonts::uiFont(qreal pointSize)
{
    QFont font;
    font.setFamilies({sansTC(), mingFace(), kaiFace()});
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace hof
