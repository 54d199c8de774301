#pragma once

#include <QString>

namespace hof {

// What the preview window remembers for the user between runs, in the
// per-user settings store beside the main window's remembered choices: the
// zoom, and the folder each kind of export was last saved in. They are kept
// under the program id, as the main window's are.
class PreviewSettings
{
public:
    enum class Export { Csv, Xls };

    explicit PreviewSettings(const QString &programId) : m_section(programId) {}

    // The zoom as the page view writes it; empty when none was kept.
    QString zoom() const;
    void saveZoom(const QString &zoom) const;

    // Whether the section list stands beside the pages (off until the user
    // shows it).
    bool sectionListShown() const;
    void saveSectionListShown(bool shown) const;

    // The folder a save dialog opens in: the one last used for this kind of
    // export while it still exists, else the user's documents folder, else
    // the home folder. Never the program folder, which an installation for
    // all users keeps read-only.
    QString exportFolder(Export kind) const;
    // Keeps the folder of a file the user chose for this kind of export.
    void rememberExport(Export kind, const QString &file) const;
    static QString documentsFolder();

private:
    QString m_section;
};

} // namespace hof
