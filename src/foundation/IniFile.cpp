/*
 * Reads one value of an initialisation file: value loads at most 4 MB of the file, decodes it and
 * hands the text to valueFromText, which scans it line by line.
 */
#include "foundation/IniFile.h"

#include "foundation/PlainFile.h"
#include "foundation/TextCodec.h"

#include <QList>
#include <QStringView>

namespace hof {

QString IniFile::value(const QString &file, const QString &section, const QString &key)
{
    // A FIFO or device in place of the file reads as a missing file.
    constexpr qint64 kMaxIniBytes = 4LL * 1024 * 1024;
    const std::optional<QByteArray> bytes = PlainFile::read(file, kMaxIniBytes);
    if (!bytes)
        return {};
    return valueFromText(TextCodec::fromUtf8OrBig5(*bytes), section, key);
}

// The first matching key line wins, even in a repeated section; for example "  User = 'ann' "
// under [Identity] gives ann for section identity, key user.
QString IniFile::valueFromText(const QString &text, const QString &section, const QString &key)
{
    bool inSection = false;
    const QStringView all(text);
    for (QStringView line : all.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without a closing bracket takes the rest of the line as its name.
            const QStringView name = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed().toString();
        // Quotes come off before the cut, so the limit counts only the text between them.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (value.size() > kMaxValueLength)
            value.truncate(kMaxValueLength);
        return value;
    }
    return {};
}

} // namespace hof
