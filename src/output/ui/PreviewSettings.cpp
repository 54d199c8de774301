/*
 * Reads and writes the preview window's remembered choices as strings in SettingsStore, all under
 * the kApp key and the section given at construction. The section-list flag is stored as "1" or
 * "0", and any other stored text reads as false. Export folders are checked when read: a
 * remembered folder that no longer exists falls back to the documents folder, then the home
 * folder.
 */
#include "output/ui/PreviewSettings.h"

#include "foundation/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hof {

namespace {

const QString kApp = QStringLiteral("HOF");

// Each export kind has its own key, so the CSV folder and the workbook folder are remembered
// apart; any kind other than Csv uses the workbook key.
QString folderKey(PreviewSettings::Export kind)
{
    return kind == PreviewSettings::Export::Csv ? QStringLiteral("CsvFolder") : QStringLiteral("XlsFolder");
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString PreviewSettings::zoom() const
{
    return SettingsStore::GetSetting(kApp, m_section, QStringLiteral("PreviewZoom"));
}

void PreviewSettings::saveZoom(const QString &zoom) const
{
    // A zoom that cannot be remembered is not worth interrupting the user.
    SettingsStore::SaveSetting(kApp, m_section, QStringLiteral("PreviewZoom"), zoom);
}

bool PreviewSettings::sectionListShown() const
{
    return SettingsStore::GetSetting(kApp, m_section, QStringLiteral("PreviewSections")) ==
           QLatin1String("1");
}

void PreviewSettings::saveSectionListShown(bool shown) const
{
    SettingsStore::SaveSetting(kApp, m_section, QStringLiteral("PreviewSections"),
                               shown ? QStringLiteral("1") : QStringLiteral("0"));
}

QString PreviewSettings::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be empty, or name a folder that does not exist, on a bare
    // account; the home folder is the last resort.
    return isFolder(documents) ? documents : QDir::homePath();
}

QString PreviewSettings::exportFolder(Export kind) const
{
    const QString last = SettingsStore::GetSetting(kApp, m_section, folderKey(kind));
    return isFolder(last) ? last : documentsFolder();
}

void PreviewSettings::rememberExport(Export kind, const QString &file) const
{
    const QFileInfo info(file);
    // A bare name such as "report.csv" has "." as its path, and a cancelled dialog gives an empty
    // name; neither tells a folder, so the stored one stays as it was.
    if (file.isEmpty() || info.path() == QLatin1String("."))
        return;
    SettingsStore::SaveSetting(kApp, m_section, folderKey(kind), info.absolutePath());
}

} // namespace hof
