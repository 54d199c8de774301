#pragma once

#include <QString>

namespace hof {

// What the preview window remembers for the user between runs, in the
// per-user settings store beside the main window's remembered choices: the
// zoom, and the folder each kind of export was last saved in.
class PreviewSettings
{
public:
    enum class Export { Csv, Xls };

    // The zoom as the page view writes it; empty when none was kept.
    static QString zoom();
    static void saveZoom(const QString &zoom);

    // The folder a save dialog opens in: the one last used for this kind of
    // export while it still exists, else the user's documents folder, else
    // the home folder. Never the program folder, which an installation for
    // all users keeps read-only.
    static QString exportFolder(Export kind);
    // Keeps the folder of a file the user chose for this kind of export.
    static void rememberExport(Export kind, const QString &file);
    static QString documentsFolder();
};

} // namespace hof
