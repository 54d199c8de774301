#include "foundation/DateText.h"

#include "foundation/ErrorReport.h"
#include "foundation/Globals.h"

#include <QRegularExpression>

namespace hof {

namespace {

// The configuration reader fills both values at start-up; code that runs
// before it (or a batch tool that never calls it) gets the installation
// defaults instead of an empty pattern.
QString calendarCode()
{
    return gsCalendar.isEmpty() ? QStringLiteral("YYYY/MM/DD") : gsCalendar;
}

QString dateSeparator()
{
    return gsDateSep.isEmpty() ? QStringLiteral("/") : gsDateSep;
}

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
    int i = 0;
    auto at = [&](const char *token) {
        const QLatin1String t(token);
        return pattern.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0;
    };
    while (i < pattern.size()) {
        if (at("YYYY")) {
            out += padded(date.year(), 4);
            i += 4;
        } else if (at("YY")) {
            out += twoDigits(qAbs(date.year()) % 100);
            i += 2;
        } else if (at("MM")) {
            out += twoDigits(date.month());
            i += 2;
        } else if (at("DD")) {
            out += twoDigits(date.day());
            i += 2;
        } else if (at("M")) {
            out += QString::number(date.month());
            ++i;
        } else if (at("D")) {
            out += QString::number(date.day());
            ++i;
        } else {
            // "/" is the system's date separator, which is "/" on every
            // system the program serves; the configured separator does not
            // apply to pattern-formatted dates.
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

QString DBDateDisp(const QVariant &value, const QString &code)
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
        const QString c = code.isEmpty() ? calendarCode() : code;
        const QString sep = dateSeparator();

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

QString DBDateSave(const QString &text)
{
    QString result;
    try {
        const QString t = text.trimmed();
        const QString code = calendarCode();
        if (code == QLatin1String("CC/MM/DD")) {
            // The length is checked on the text as typed: "94/03/12" has a
            // two-digit ROC year; from 2011 on the year has three digits
            // ("115/12/11"), which is the form DBDateDisp shows, so it has to
            // read back too.
            if (text.size() != 8 && text.size() != 9)
                return result;
            const int yearDigits = text.size() - 6;
            const int year = leadingNumber(t.left(yearDigits)) + 1911;
            const QString composed = QString::number(year) + QLatin1Char('/') + t.mid(yearDigits + 1, 2)
                                     + QLatin1Char('/') + t.right(2);
            if (IsDate(composed))
                result = composed;
        } else if (code == QLatin1String("YYYY/MM/DD")) {
            if (text.size() != 10)
                return result;
            if (IsDate(t))
                result = t;
        } else {
            // Two-digit years belong to this century.
            const QString composed = QStringLiteral("20") + t;
            if (IsDate(composed))
                result = composed;
        }
        return result;
    } catch (...) {
        ReportError(QStringLiteral("DBDateSave"));
        return result;
    }
}

QString dateAddSep(const QString &text)
{
    QString result;
    try {
        const QString sep = dateSeparator();
        if (text.contains(sep))
            return text;
        if (text.size() == 6)
            result = text.left(2) + sep + text.mid(2, 2) + sep + text.right(2);
        else if (text.size() == 7 && calendarCode().startsWith(QLatin1String("CC")))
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
