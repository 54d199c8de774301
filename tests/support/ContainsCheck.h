#pragma once

// Checks that a text or a list holds (or lacks) something, and print both
// when they fail: a bare QVERIFY(text.contains(x)) says only "false", which
// leaves the reader of a failed run guessing what the text was.

#include <QDebug>
#include <QString>
#include <QTest>

#include <type_traits>

namespace hof::test {

// How a value is shown in a failure message: texts as they are, anything
// else as qDebug shows it; long values cut.
template <typename T> QString shownValue(const T &value)
{
    QString text;
    if constexpr (std::is_convertible_v<T, QString>)
        text = QString(value);
    else if constexpr (requires(QDebug debug) { debug << value; })
        QDebug(&text).noquote().nospace() << value;
    else
        text = QStringLiteral("(a value qDebug cannot show)");
    constexpr qsizetype kLimit = 4000;
    if (text.size() > kLimit)
        text = text.left(kLimit) + QStringLiteral("... (%1 characters)").arg(text.size());
    return text;
}

// "EXPR holds NEEDLE: VALUE" or "EXPR lacks NEEDLE: VALUE".
template <typename H, typename N>
QByteArray containsFailure(const char *haystackExpr, const H &haystack, const N &needle, bool wanted)
{
    return (QString::fromUtf8(haystackExpr) +
            (wanted ? QStringLiteral(" does not hold ") : QStringLiteral(" holds ")) + shownValue(needle) +
            QStringLiteral(" but is:\n") + shownValue(haystack))
        .toUtf8();
}

} // namespace hof::test

#define HOF_CONTAINS_CHECK(haystack, needle, wanted)                                                         \
    do {                                                                                                     \
        const auto &hofHaystack_ = (haystack);                                                               \
        const auto &hofNeedle_ = (needle);                                                                   \
        if (bool(hofHaystack_.contains(hofNeedle_)) != (wanted))                                             \
            QFAIL(::hof::test::containsFailure(#haystack, hofHaystack_, hofNeedle_, (wanted)).constData());  \
    } while (false)

// QVERIFY(haystack.contains(needle)), printing both when it fails.
#define HOF_VERIFY_CONTAINS(haystack, needle) HOF_CONTAINS_CHECK(haystack, needle, true)
// QVERIFY(!haystack.contains(needle)), printing both when it fails.
#define HOF_VERIFY_LACKS(haystack, needle) HOF_CONTAINS_CHECK(haystack, needle, false)
