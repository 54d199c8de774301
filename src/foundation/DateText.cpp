#include "foundation/DateText.h"

#include "foundation/ErrorReport.h"

#include <QRegularExpression>

namespace hof {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// At least `width` digits, the sign in front of the padding.
QString padded(int n, int width)
{
    const QString digits = QStringLiteral("%1").arg(qAbs(n), width, 10, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// The number a text begins with: an optional sign, then digits with blanks
// between them skipped; no digits gives 0.
int leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace())
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 1000000000)
            break;
    }
    return int(negative ? -value : value);
}

std::optional<QDateTime> parseDateText(const QString &raw)
{
    // Year, month and day with one separator kind throughout; a time of day
    // may follow after a blank (or the ISO "T" some drivers write).
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(raw.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(5)) {
        int ms = 0;
        if (m.hasCaptured(8))
            ms = m.captured(8).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(),
                     m.hasCaptured(7) ? m.captured(7).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

// One field or literal character of a date pattern.
struct PatternToken
{
    enum Kind { Literal, Year4, Year2, RocYear, Month2, Month1, Day2, Day1 };
    Kind kind;
    QChar ch; // Literal only
};

QList<PatternToken> tokenize(const QString &pattern)
{
    static const struct
    {
        const char *text;
        PatternToken::Kind kind;
    } fields[] = {{"YYYY", PatternToken::Year4}, {"YY", PatternToken::Year2}, {"CC", PatternToken::RocYear},
                  {"MM", PatternToken::Month2},  {"DD", PatternToken::Day2},  {"M", PatternToken::Month1},
                  {"D", PatternToken::Day1}};
    QList<PatternToken> out;
    int i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        for (const auto &f : fields) {
            const QLatin1String t(f.text);
            if (pattern.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                out.append(PatternToken{f.kind, QChar()});
                i += int(t.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            out.append(PatternToken{PatternToken::Literal, pattern.at(i++)});
    }
    return out;
}

bool isYear(PatternToken::Kind k)
{
    return k == PatternToken::Year4 || k == PatternToken::Year2 || k == PatternToken::RocYear;
}
bool isMonth(PatternToken::Kind k)
{
    return k == PatternToken::Month2 || k == PatternToken::Month1;
}
bool isDay(PatternToken::Kind k)
{
    return k == PatternToken::Day2 || k == PatternToken::Day1;
}

// A pattern can carry a query date only when it names year, month and day.
bool namesWholeDate(const QList<PatternToken> &tokens)
{
    bool y = false, m = false, d = false;
    for (const PatternToken &t : tokens) {
        y = y || isYear(t.kind);
        m = m || isMonth(t.kind);
        d = d || isDay(t.kind);
    }
    return y && m && d;
}

// Reads a text laid out by the tokens. Two-digit years belong to this
// century, ROC years take 1911 more. A field that appears twice must agree
// with itself. compact: the literal characters are left out, as a user types
// the date as one run of digits.
std::optional<QDate> readByTokens(const QString &text, const QList<PatternToken> &tokens,
                                  bool compact = false)
{
    if (!namesWholeDate(tokens))
        return std::nullopt;
    QString re = QStringLiteral("^");
    QList<PatternToken::Kind> groups;
    for (const PatternToken &t : tokens) {
        switch (t.kind) {
        case PatternToken::Literal:
            if (!compact)
                re += QRegularExpression::escape(QString(t.ch));
            continue;
        case PatternToken::Year4:
            re += QStringLiteral("(\\d{4})");
            break;
        case PatternToken::RocYear:
            re += QStringLiteral("(\\d{2,3})");
            break;
        case PatternToken::Year2:
        case PatternToken::Month2:
        case PatternToken::Day2:
            re += QStringLiteral("(\\d{2})");
            break;
        case PatternToken::Month1:
        case PatternToken::Day1:
            re += QStringLiteral("(\\d{1,2})");
            break;
        }
        groups.append(t.kind);
    }
    re += QLatin1Char('$');
    const QRegularExpressionMatch m = QRegularExpression(re).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = -1, month = -1, day = -1;
    auto take = [](int &field, int value) {
        if (field >= 0 && field != value)
            return false;
        field = value;
        return true;
    };
    for (int g = 0; g < groups.size(); ++g) {
        const int v = m.captured(g + 1).toInt();
        bool ok = true;
        switch (groups.at(g)) {
        case PatternToken::Year4:
            ok = take(year, v);
            break;
        case PatternToken::Year2:
            ok = take(year, 2000 + v);
            break;
        case PatternToken::RocYear:
            ok = take(year, v + 1911);
            break;
        case PatternToken::Month2:
        case PatternToken::Month1:
            ok = take(month, v);
            break;
        default:
            ok = take(day, v);
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> readByPattern(const QString &text, const QString &pattern, bool compact = false)
{
    return readByTokens(text, tokenize(pattern), compact);
}

// Year, month and day split by the configured separator, with one- or
// two-digit month and day.
std::optional<QDate> readSeparated(const QString &text, PatternToken::Kind yearKind, const QString &sep)
{
    QList<PatternToken> tokens{{yearKind, QChar()}};
    auto separator = [&] {
        for (const QChar c : sep)
            tokens.append(PatternToken{PatternToken::Literal, c});
    };
    separator();
    tokens.append(PatternToken{PatternToken::Month1, QChar()});
    separator();
    tokens.append(PatternToken{PatternToken::Day1, QChar()});
    return readByTokens(text, tokens);
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isRocCode(const QString &code)
{
    return code.startsWith(QLatin1String("CC"));
}

// The codes with a reading of their own; every other code is a pattern.
bool isNamedCode(const QString &code)
{
    for (const char *named : {"CC/MM/DD", "CCMMDD", "YYYY/MM/DD", "YY/MM/DD", "YYMMDD", "YYYY/MM"}) {
        if (code == QLatin1String(named))
            return true;
    }
    return false;
}

QString databaseForm(const std::optional<QDate> &date)
{
    return date ? date->toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// The ROC rule: the year is the number the text begins with (two digits, or
// three from 2011 on) plus 1911; month and day stand at fixed places, so the
// separator typed between them does not matter. The length counts the text
// as typed.
QString rocSeparated(const QString &text, const QString &t)
{
    if (text.size() != 8 && text.size() != 9)
        return QString();
    const int yearDigits = int(text.size()) - 6;
    const int year = leadingNumber(t.left(yearDigits)) + 1911;
    const QString composed =
        QString::number(year) + QLatin1Char('/') + t.mid(yearDigits + 1, 2) + QLatin1Char('/') + t.right(2);
    return IsDate(composed) ? composed : QString();
}

} // namespace

std::optional<QDateTime> ParseDateValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        return std::nullopt;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    case QMetaType::QString:
        return parseDateText(value.toString());
    case QMetaType::QByteArray:
        return parseDateText(QString::fromLatin1(value.toByteArray()));
    default:
        return std::nullopt;
    }
}

bool IsDate(const QVariant &value)
{
    return ParseDateValue(value).has_value();
}

QString FormatDatePattern(const QDate &date, const QString &pattern)
{
    if (!date.isValid())
        return QString();
    QString out;
    out.reserve(pattern.size() + 4);
    for (const PatternToken &t : tokenize(pattern)) {
        switch (t.kind) {
        case PatternToken::Year4:
            out += padded(date.year(), 4);
            break;
        case PatternToken::Year2:
            out += twoDigits(qAbs(date.year()) % 100);
            break;
        case PatternToken::RocYear:
            out += padded(date.year() - 1911, 2);
            break;
        case PatternToken::Month2:
            out += twoDigits(date.month());
            break;
        case PatternToken::Month1:
            out += QString::number(date.month());
            break;
        case PatternToken::Day2:
            out += twoDigits(date.day());
            break;
        case PatternToken::Day1:
            out += QString::number(date.day());
            break;
        case PatternToken::Literal:
            // "/" is the system's date separator, which is "/" on every
            // system the program serves; the configured separator does not
            // apply to pattern-formatted dates.
            out += t.ch;
            break;
        }
    }
    return out;
}

QString DateFieldCode(const DateStyle &style)
{
    const QString &code = style.calendar();
    if (code == QLatin1String("YYYY/MM") || (!isNamedCode(code) && !namesWholeDate(tokenize(code))))
        return isRocCode(code) ? QStringLiteral("CC/MM/DD") : QStringLiteral("YYYY/MM/DD");
    return code;
}

QString DateFieldText(const DateStyle &style, const QVariant &value)
{
    return DBDateDisp(style, value, DateFieldCode(style));
}

QString DateFieldShown(const DateStyle &style, const QString &typed)
{
    const QString saved = DBDateSave(style, typed.trimmed());
    return saved.isEmpty() || !IsDate(saved) ? typed : DateFieldText(style, saved);
}

QString DBDateDisp(const DateStyle &style, const QVariant &value, const QString &code)
{
    QString result;
    try {
        const std::optional<QDateTime> parsed = ParseDateValue(value);
        if (!parsed)
            return result;
        const QDate d = parsed->date();
        const int y = d.year();
        const int m = d.month();
        const int day = d.day();
        const QString &c = code.isEmpty() ? style.calendar() : code;
        const QString &sep = style.separator();

        if (c == QLatin1String("CCMMDD"))
            result = padded(y - 1911, 2) + twoDigits(m) + twoDigits(day);
        else if (c == QLatin1String("YYYY/MM"))
            result = FormatDatePattern(d, QStringLiteral("YYYY/MM"));
        else if (c == QLatin1String("YYMMDD"))
            result = FormatDatePattern(d, QStringLiteral("YYMMDD"));
        else if (c == QLatin1String("CC/MM/DD"))
            result = padded(y - 1911, 2) + sep + twoDigits(m) + sep + twoDigits(day);
        else if (c == QLatin1String("YYYY/MM/DD"))
            result = padded(y, 4) + sep + twoDigits(m) + sep + twoDigits(day);
        else if (c == QLatin1String("YY/MM/DD"))
            result = twoDigits(qAbs(y) % 100) + sep + twoDigits(m) + sep + twoDigits(day);
        else
            result = FormatDatePattern(d, c);
        return result;
    } catch (...) {
        ReportError(QStringLiteral("DBDateDisp"));
        return result;
    }
}

QString DBDateSave(const DateStyle &style, const QString &text)
{
    QString result;
    try {
        const QString t = text.trimmed();
        const QString code = DateFieldCode(style);
        const bool roc = isRocCode(code);
        if (t.isEmpty())
            return result;

        if (!isNamedCode(code)) {
            // A pattern code reads back its own form, or that form typed as
            // one run of digits. Two-digit years are not guessed at here: in
            // "DD/MM/YYYY" a "20" in front would make the day a year.
            std::optional<QDate> date = readByPattern(t, code);
            if (!date && allDigits(t))
                date = readByPattern(t, code, true);
            result = databaseForm(date);
            if (result.isEmpty() && roc)
                result = rocSeparated(text, t);
            return result;
        }

        if (allDigits(t)) {
            // A compact date: ROC codes take a two- or three-digit year,
            // the others a two-digit year of this century or four digits.
            if (roc && (t.size() == 6 || t.size() == 7))
                result = databaseForm(readByPattern(t, QStringLiteral("CCMMDD")));
            else if (!roc && t.size() == 6)
                result = databaseForm(readByPattern(t, QStringLiteral("YYMMDD")));
            else if (!roc && t.size() == 8)
                result = databaseForm(readByPattern(t, QStringLiteral("YYYYMMDD")));
            return result;
        }

        if (roc) {
            result = rocSeparated(text, t);
        } else if (code == QLatin1String("YYYY/MM/DD")) {
            if (text.size() != 10)
                return result;
            if (IsDate(t))
                result = t;
            else
                // A separator the general date parser does not know ("2005.03.12").
                result = databaseForm(readSeparated(t, PatternToken::Year4, style.separator()));
        } else {
            // Two-digit years belong to this century.
            const QString composed = QStringLiteral("20") + t;
            if (IsDate(composed)) {
                result = composed;
            } else {
                const QString &sep = style.separator();
                std::optional<QDate> date = readSeparated(t, PatternToken::Year2, sep);
                if (!date)
                    // What dateAddSep makes of eight digits.
                    date = readSeparated(t, PatternToken::Year4, sep);
                result = databaseForm(date);
            }
        }
        return result;
    } catch (...) {
        ReportError(QStringLiteral("DBDateSave"));
        return result;
    }
}

QString dateAddSep(const DateStyle &style, const QString &text)
{
    QString result;
    try {
        const QString &sep = style.separator();
        const QString code = DateFieldCode(style);
        if (text.contains(sep))
            return text;
        if (!isNamedCode(code)) {
            // A pattern code has separators of its own: its form stays as it
            // is and a run of digits gets the pattern's separators.
            const QString t = text.trimmed();
            if (readByPattern(t, code))
                return text;
            if (allDigits(t)) {
                if (const std::optional<QDate> date = readByPattern(t, code, true))
                    return FormatDatePattern(*date, code);
            }
        }
        if (text.size() == 6)
            result = text.left(2) + sep + text.mid(2, 2) + sep + text.right(2);
        else if (text.size() == 7 && isRocCode(code))
            // A compact ROC date from 2011 on: three-digit year.
            result = text.left(3) + sep + text.mid(3, 2) + sep + text.right(2);
        else if (text.size() == 8)
            result = text.left(4) + sep + text.mid(4, 2) + sep + text.right(2);
        return result;
    } catch (...) {
        ReportError(QStringLiteral("dateAddSep"));
        return result;
    }
}

} // namespace hof
