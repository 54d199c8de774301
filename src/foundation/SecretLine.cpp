/*
 * Both sources end in oneLine, which refuses text that has anything but blanks after its first
 * newline and trims the rest. fromFile first passes the path through PlainFile::readSecret and
 * decodes the bytes as UTF-8.
 */
#include "foundation/SecretLine.h"

#include "foundation/PlainFile.h"

namespace hof {

namespace {

std::optional<QString> oneLine(QString text, const QString &source, QString *why)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    // "abc\n" and "abc\n  \n" both pass as "abc"; "abc\ndef" is refused.
    if (lineEnd >= 0 && !text.mid(lineEnd).trimmed().isEmpty()) {
        *why = QStringLiteral("連線字串只能有一行: ") + source;
        return std::nullopt;
    }
    text = text.trimmed();
    if (text.isEmpty()) {
        *why = QStringLiteral("連線字串是空的: ") + source;
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<QString> SecretLine::fromFile(const QString &path, QString *why)
{
    QString reason;
    const std::optional<QByteArray> bytes = PlainFile::readSecret(path, &reason);
    if (!bytes) {
        *why = QStringLiteral("連線字串檔無法使用: ") + reason;
        return std::nullopt;
    }
    return oneLine(QString::fromUtf8(*bytes), path, why);
}

std::optional<QString> SecretLine::fromEnvironment(const QString &name, QString *why)
{
    const QByteArray variable = name.toLocal8Bit();
    // A variable that is set to an empty value counts as set here, and oneLine then reports it as
    // empty.
    if (!qEnvironmentVariableIsSet(variable.constData())) {
        *why = QStringLiteral("環境變數 ") + name + QStringLiteral(" 未設定");
        return std::nullopt;
    }
    return oneLine(qEnvironmentVariable(variable.constData()), name, why);
}

} // namespace hof
