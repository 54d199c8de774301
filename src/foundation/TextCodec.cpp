/*
 * Converts text between QString and byte encodings through iconv, with the locale's character set,
 * UTF-8 and Big5 (CP950) as the usual targets. A single helper, convert, does every iconv call: it
 * grows its buffer as needed and replaces whatever the target cannot hold with "?" instead of
 * stopping. The UTF-8 paths skip iconv altogether, so UTF-8 never yields a "?". An empty or ASCII
 * locale codeset is read as UTF-8.
 */
#include "foundation/TextCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace hof {

namespace {

// Bytes of the UTF-8 sequence a lead byte starts (1 for a stray byte).
size_t utf8Length(unsigned char lead)
{
    // Example: 0xE4, the lead byte of most CJK characters, masks to 0xE0 and gives 3; a
    // continuation byte such as 0xA0 matches no pattern and gives 1.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Converts with iconv; what the target cannot hold becomes one "?" per
// character (per UTF-8 sequence when converting from UTF-8), counted in
// *replaced.
QByteArray convert(const QByteArray &input, const char *to, const char *from, bool *ok,
                   qsizetype *replaced = nullptr)
{
    *ok = false;
    if (replaced)
        *replaced = 0;
    const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
    iconv_t cd = iconv_open(to, from);
    // An unknown character set name yields an empty result with *ok false.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // Four output bytes per input byte, plus slack, covers most conversions in one pass; a 10-byte
    // input gets 56 bytes.
    out.resize(input.size() * 4 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    bool good = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // The offset is saved before resizing because the resize may move the buffer,
                // which would leave dst pointing into freed memory.
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // An unmappable or broken sequence: keep a question mark and go on.
            good = false;
            // A full buffer still needs room for the "?" written below.
            if (outLeft == 0) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            *dst++ = '?';
            --outLeft;
            if (replaced)
                ++*replaced;
            // Skips the whole bad UTF-8 sequence, so one unmappable character gives one "?": a
            // 3-byte character gives one "?" and skips 3 bytes. The min keeps a sequence cut short
            // at the end (2 bytes left) inside the input. Other source sets skip one byte per "?".
            const size_t skip = fromUtf8 ? std::min(utf8Length(static_cast<unsigned char>(*in)), inLeft) : 1;
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    // Trims the buffer to the bytes actually written.
    out.resize(dst - out.data());
    *ok = good;
    return out;
}

} // namespace

QByteArray TextCodec::localeCharset()
{
    // The program calls setlocale(LC_ALL, "") at start; without it the C
    // locale would claim ASCII and every Chinese text would be lost.
    const char *cs = nl_langinfo(CODESET);
    QByteArray name = cs ? QByteArray(cs) : QByteArray();
    // A plain-ASCII codeset would turn every Chinese character into "?", so it is treated as
    // UTF-8.
    if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII")
        return QByteArrayLiteral("UTF-8");
    return name;
}

QByteArray TextCodec::toLocale(const QString &text, qsizetype *replaced)
{
    return encode(text, localeCharset(), replaced);
}

QByteArray TextCodec::encode(const QString &text, const QByteArray &charset, qsizetype *replaced)
{
    if (replaced)
        *replaced = 0;
    // A UTF-8 target needs no iconv and can hold every character, so *replaced stays 0.
    if (isUtf8Name(charset))
        return text.toUtf8();
    bool ok = false;
    // The ok flag is dropped; *replaced already reports what was lost.
    return convert(text.toUtf8(), charset.constData(), "UTF-8", &ok, replaced);
}

bool TextCodec::knowsCharset(const QByteArray &charset)
{
    if (charset.isEmpty())
        return false;
    iconv_t cd = iconv_open(charset.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

bool TextCodec::isUtf8Name(const QByteArray &charset)
{
    return charset.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
           charset.compare("UTF8", Qt::CaseInsensitive) == 0;
}

QString TextCodec::fromLocale(const QByteArray &bytes)
{
    const QByteArray cs = localeCharset();
    if (isUtf8Name(cs))
        return QString::fromUtf8(bytes);
    bool ok = false;
    return QString::fromUtf8(convert(bytes, "UTF-8", cs.constData(), &ok));
}

bool TextCodec::isValidUtf8(const QByteArray &bytes)
{
    // Stateless judges these bytes alone, so a multi-byte sequence cut off at the end counts as an
    // error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

QString TextCodec::fromBig5(const QByteArray &bytes)
{
    bool ok = false;
    return QString::fromUtf8(convert(bytes, "UTF-8", "CP950", &ok));
}

QByteArray TextCodec::toBig5(const QString &text)
{
    bool ok = false;
    return convert(text.toUtf8(), "CP950", "UTF-8", &ok);
}

QString TextCodec::fromUtf8OrBig5(const QByteArray &bytes)
{
    // Pure ASCII is valid UTF-8 and takes this branch.
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromBig5(bytes);
}

} // namespace hof
