/*
 * Keeps per-application settings as one INI file per app under the user's config folder, read and
 * written through QSettings with the section and key joined into one path. Reading never creates
 * anything and returns the default while the file is missing. Saving creates the folder and the
 * file first and narrows both to owner-only permissions.
 */
#include "foundation/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace hof {

namespace {
// Keys and sections may hold any text; QSettings would read "/" as nesting.
QString settingPath(const QString &section, const QString &key)
{
    QString s = section;
    QString k = key;
    // "a/b" and "a_b" map to the same name, so such sections or keys share one entry.
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    k.replace(QLatin1Char('/'), QLatin1Char('_'));
    return s + QLatin1Char('/') + k;
}
} // namespace

QString SettingsStore::folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to .config in the home folder.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/hof-suite");
}

QString SettingsStore::fileFor(const QString &app)
{
    QString name = app;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString SettingsStore::GetSetting(const QString &app, const QString &section, const QString &key,
                                  const QString &defaultValue)
{
    const QString file = fileFor(app);
    if (!QFile::exists(file))
        return defaultValue;
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(settingPath(section, key), defaultValue).toString();
}

bool SettingsStore::SaveSetting(const QString &app, const QString &section, const QString &key,
                                const QString &value)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = fileFor(app);
    // The file is made empty before QSettings opens it, so its permissions can be narrowed before
    // any value is written.
    if (!QFile::exists(file)) {
        QFile create(file);
        if (!create.open(QIODevice::WriteOnly))
            return false;
        create.close();
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(settingPath(section, key), value);
    settings.sync();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // sync() reports its outcome only through status(), so anything but NoError counts as a failed
    // save.
    return settings.status() == QSettings::NoError;
}

} // namespace hof
