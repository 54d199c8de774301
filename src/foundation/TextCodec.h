#pragma once

#include <QByteArray>
#include <QString>

namespace hof {

// Text conversions for local files. Log files are written in the locale's
// character set (UTF-8 on a normal desktop, Big5 under zh_TW.Big5); files
// copied from Windows installations are Big5 (code page 950).
class TextCodec
{
public:
    // Encodes in the character set of the current locale (LC_CTYPE). A
    // character the set lacks becomes one "?"; *replaced counts them.
    static QByteArray toLocale(const QString &text, qsizetype *replaced = nullptr);
    static QString fromLocale(const QByteArray &bytes);
    // UTF-8 when the bytes are valid UTF-8, otherwise Big5 (CP950).
    static QString fromUtf8OrBig5(const QByteArray &bytes);
    static QString fromBig5(const QByteArray &bytes);
    static QByteArray toBig5(const QString &text);
    static bool isValidUtf8(const QByteArray &bytes);
    // The locale's character set name as iconv knows it ("UTF-8", "BIG5", ...).
    static QByteArray localeCharset();
    // Encodes in the named character set (any name iconv knows), each
    // character it lacks as one "?" counted in *replaced.
    static QByteArray encode(const QString &text, const QByteArray &charset, qsizetype *replaced = nullptr);
    // Whether iconv can convert text into the named set.
    static bool knowsCharset(const QByteArray &charset);
    static bool isUtf8Name(const QByteArray &charset);
};

} // namespace hof
