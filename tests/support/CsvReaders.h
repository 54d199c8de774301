#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hof::test {

// Independent readers of the CSV export, as its recipients read it:
// python3's csv module with the encoding "utf-8-sig" (which drops one
// byte-order mark, no more) and iconv from a named character set. (Calc's
// default import is XlsxReaders::libreOffice, which takes a .csv file too.)
class CsvReaders
{
public:
    // The rows, or empty with the reason in *error.
    static QList<QStringList> pythonUtf8Sig(const QString &file, QString *error);
    // The file's text converted from charset by iconv (which fails on any
    // byte sequence the set does not have), or empty with the reason.
    static QString iconvText(const QString &file, const QByteArray &charset, QString *error);
};

} // namespace hof::test
