#pragma once

#include <QString>

namespace hof {

// The per-user settings store that the suite's programs share: values
// addressed by application name, section and key. Each application name is
// one INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/hof-suite/APPNAME.ini), each section an INI group. The
// store holds connection strings, so its folder and files are private to the
// user.
class SettingsStore
{
public:
    static QString GetSetting(const QString &app, const QString &section, const QString &key,
                              const QString &defaultValue = QString());
    // Returns false when the value could not be stored.
    static bool SaveSetting(const QString &app, const QString &section, const QString &key,
                            const QString &value);
    static QString folder();
    static QString fileFor(const QString &app);
};

} // namespace hof
