#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace hof {

// The reports ask for the Windows Traditional Chinese faces by name (標楷體,
// 細明體, 新細明體). This maps them to the Linux faces that look alike: the
// AR PL Kai and Ming faces first, Noto CJK TC behind them for anything they
// lack.
class ReportFonts
{
public:
    // Registers the substitutions with QFont so that every QFont asking for
    // one of the Windows names finds a real face. Call once after the
    // QGuiApplication exists; calling again is harmless.
    static void install();

    // The families to try, in order, for a face name as a report gives it.
    // Unknown names are returned as they are, followed by the CJK fallbacks,
    // so Chinese text always finds glyphs.
    static QStringList families(const QString &name);

    // The face of numbers and Latin-only texts beside the Kai and Ming faces.
    static QString latinCompanion();

    // A font for report output: the face name resolved, the size in twips
    // given as pixel size (the document lays out in twips), no hinting so that
    // widths do not depend on the device.
    static QFont reportFont(const QString &name, int sizeTwips, bool bold);

    // The program's window font: Traditional Chinese whatever the locale says,
    // so menus and grids never pick Japanese or Simplified glyph shapes.
    static QFont uiFont(qreal pointSize = 10);
};

} // namespace hof
