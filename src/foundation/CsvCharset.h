#pragma once

#include <QByteArray>
#include <QString>

namespace hof {

struct LocalConfig;

// The character set a CSV export is written in: PARAM/CsvCharset of
// IDPARAM.INI, or a batch run's --csv-charset. Unset, it is the locale's, as
// for every other local file; but when that is UTF-8 the file starts with a
// byte-order mark, because spreadsheet programs read a CSV without one in
// their own code page (Big5 on a Traditional Chinese Windows) and garble it.
// "UTF-8" writes no mark, "UTF-8-BOM" always one; any other name is one iconv
// knows (BIG5, CP950, ...).
class CsvCharset
{
public:
    // The locale's set, marked when it is UTF-8.
    CsvCharset();

    // Throws Failure for a name iconv does not know.
    static CsvCharset named(const QString &name);
    // The name set in config's IDPARAM.INI (PARAM/CsvCharset), as written.
    static QString configuredName(const LocalConfig &config);
    // Whether named() takes the name (an empty name is the default).
    static bool known(const QString &name);

    // The set's name as the user is told it ("UTF-8", "BIG5", ...).
    QString name() const { return QString::fromLatin1(m_charset); }
    bool byteOrderMark() const { return m_mark; }

    // The text in this set, led by the mark when the set has one; each
    // character the set lacks becomes one "?", counted in *replaced.
    QByteArray encode(const QString &text, qsizetype *replaced = nullptr) const;

private:
    QByteArray m_charset;
    bool m_mark = false;
};

} // namespace hof
