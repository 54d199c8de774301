/*
 * Runs pdfinfo with UTF-8 text and turns each printed "Key: value" line into a map entry. It gives
 * up after a minute or on any crash or non-zero exit.
 */
#include "PdfInfo.h"

#include <QProcess>
#include <QStringList>

namespace hof::test {

QMap<QString, QString> PdfInfo::read(const QString &file, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdfinfo failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QMap<QString, QString> info;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Each line is split at its first colon, so later colons stay in the value. Lines without
        // a colon, or starting with one, are skipped.
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

} // namespace hof::test
