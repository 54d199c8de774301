/*
 * Chooses the byte encoding of a CSV export and whether a UTF-8 byte-order mark leads it. The
 * default constructor takes the locale's set and adds the mark only when that set is UTF-8.
 * named() turns an empty name into that default, "UTF-8-BOM" into UTF-8 with the mark, and any
 * other name that known() accepts into that set without a mark; it throws Failure for the rest.
 * encode() hands the text to TextCodec and puts the mark in front of the bytes.
 */
#include "foundation/CsvCharset.h"

#include "foundation/Config.h"
#include "foundation/Failure.h"
#include "foundation/LocalConfig.h"
#include "foundation/TextCodec.h"

#include <QRegularExpression>

namespace hof {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

bool isMarkedUtf8Name(const QString &name)
{
    return name.compare(QLatin1String("UTF-8-BOM"), Qt::CaseInsensitive) == 0;
}

} // namespace

// m_mark reads m_charset here, which works because m_charset is declared first and so is set
// first.
CsvCharset::CsvCharset() : m_charset(TextCodec::localeCharset()), m_mark(TextCodec::isUtf8Name(m_charset)) {}

bool CsvCharset::known(const QString &name)
{
    const QString trimmed = name.trimmed();
    // An empty name passes because named() turns it into the locale default.
    if (trimmed.isEmpty() || isMarkedUtf8Name(trimmed))
        return true;
    // iconv drops what is not a letter or digit from a name, and takes what
    // is left empty as the locale's set: "???" would pass for a name.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:+()/-]*$"));
    // The pattern admits only ASCII characters, so toLatin1 keeps the name unchanged for iconv.
    return form.match(trimmed).hasMatch() && TextCodec::knowsCharset(trimmed.toLatin1());
}

CsvCharset CsvCharset::named(const QString &name)
{
    const QString trimmed = name.trimmed();
    CsvCharset charset;
    if (trimmed.isEmpty())
        return charset;
    if (isMarkedUtf8Name(trimmed)) {
        charset.m_charset = QByteArrayLiteral("UTF-8");
        charset.m_mark = true;
        return charset;
    }
    if (!known(trimmed))
        throw Failure(5, QStringLiteral("不認得 CSV 的字元集 \"%1\" (可用 UTF-8、UTF-8-BOM、BIG5、CP950 或 "
                                        "iconv -l 列出的名稱)")
                             .arg(trimmed));
    // The trimmed name is kept as typed, so "big5" stays lowercase in name().
    charset.m_charset = trimmed.toLatin1();
    charset.m_mark = false;
    return charset;
}

QString CsvCharset::configuredName(const LocalConfig &config)
{
    return ReadIni(config.gsIniFile, QStringLiteral("PARAM"), QStringLiteral("CsvCharset"));
}

QByteArray CsvCharset::encode(const QString &text, qsizetype *replaced) const
{
    const QByteArray bytes = TextCodec::encode(text, m_charset, replaced);
    // The mark goes in front of the encoded bytes, so *replaced counts only the text's characters.
    return m_mark ? kUtf8Mark + bytes : bytes;
}

} // namespace hof
