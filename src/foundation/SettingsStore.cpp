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
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    k.replace(QLatin1Char('/'), QLatin1Char('_'));
    return s + QLatin1Char('/') + k;
}

// The name among `names` that equals `name` apart from letter case, or
// `name` itself when none does: names keep the spelling they were first
// stored with, as registry keys and values do.
QString storedSpelling(const QStringList &names, const QString &name)
{
    if (names.contains(name))
        return name;
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return name;
}

// The path of an existing value whatever the letter case of its section
// and key; the path as given when the value does not exist yet.
QString resolvedPath(QSettings &settings, const QString &section, const QString &key)
{
    const QString path = settingPath(section, key);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString group = storedSpelling(settings.childGroups(), path.left(slash));
    settings.beginGroup(group);
    const QString name = storedSpelling(settings.childKeys(), path.mid(slash + 1));
    settings.endGroup();
    return group + QLatin1Char('/') + name;
}
} // namespace

QString SettingsStore::folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/hof-suite");
}

QString SettingsStore::fileFor(const QString &app)
{
    QString name = app;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name += QStringLiteral(".ini");
    // Application names ignore letter case as well.
    const QDir dir(folder());
    if (dir.exists())
        name = storedSpelling(dir.entryList(QDir::Files), name);
    return dir.filePath(name);
}

QString SettingsStore::GetSetting(const QString &app, const QString &section, const QString &key,
                                  const QString &defaultValue)
{
    const QString file = fileFor(app);
    if (!QFile::exists(file))
        return defaultValue;
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(resolvedPath(settings, section, key), defaultValue).toString();
}

bool SettingsStore::SaveSetting(const QString &app, const QString &section, const QString &key,
                                const QString &value)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = fileFor(app);
    if (!QFile::exists(file)) {
        QFile create(file);
        if (!create.open(QIODevice::WriteOnly))
            return false;
        create.close();
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(resolvedPath(settings, section, key), value);
    settings.sync();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return settings.status() == QSettings::NoError;
}

} // namespace hof
