#include "application/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace hof {

namespace {
const QString kCatalogue = QStringLiteral("qtbase_zh_TW.qm");
}

QString QtTranslations::catalogueFile()
{
    // Qt's own translation folder first; the distribution's fixed place for a
    // Qt built elsewhere (a sanitizer build, a private Qt).
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QStringLiteral("/usr/share/qt6/translations")};
    for (const QString &folder : folders) {
        QString file = folder + QLatin1Char('/') + kCatalogue;
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

bool QtTranslations::install()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    const QString file = catalogueFile();
    if (file.isEmpty())
        return false;
    auto *loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(file) || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}

} // namespace hof
