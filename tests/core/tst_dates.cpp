/*
 * Table-driven tests of the date text functions. A DateStyle holds a calendar code and a
 * separator, and DBDateDisp, DateFieldText, DBDateSave and dateAddSep use it to turn dates into
 * shown text, typed text into the database form, and compact digits into separated text. The codes
 * CC/MM/DD, YY/MM/DD and YYYY/MM/DD print with the style's separator; codes that are not named are
 * used as patterns and keep their own punctuation. ParseDateValue, IsDate, FormatDatePattern and
 * DateFieldCode are also checked on their own. Conversions run beside a RecordingUi that must stay
 * empty, because a text that is not a date yields an empty string rather than a message.
 */
#include "foundation/DateText.h"
#include "foundation/LocalConfig.h"

#include "RecordingUi.h"

#include <QtTest>

using namespace hof;
using namespace hof::test;

namespace {
// Selects which of the three conversions a row of conversions() runs.
enum class Op { Disp, Save, AddSep };
}
// Q_DECLARE_METATYPE lets QTest::addColumn<Op> and QFETCH carry the enum through the row's
// QVariant data.
Q_DECLARE_METATYPE(Op)

class tst_Dates : public QObject
{
    Q_OBJECT

private slots:
    // Every conversion under every calendar code and separator, one row per
    // edge case: lengths, ROC years of two and three digits, impossible days.
    void conversions_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<Op>("op");
        // The input is a QVariant because display takes dates, date-times, nulls and text. Save
        // and AddSep only use its toString().
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expected");

        // 2005 gives ROC year 94 (2005 - 1911). 2011 gives 100, the first three-digit ROC year,
        // which lengthens every form by one character.
        const QDate mar12(2005, 3, 12);
        const QDate jan5(2011, 1, 5);
        const QString S = QStringLiteral("/");
        const QString D = QStringLiteral("-");
        auto row = [](const char *name, const char *cal, const QString &sep, Op op, const QVariant &in,
                      const char *out) {
            QTest::newRow(name) << QString::fromUtf8(cal) << sep << op << in << QString::fromUtf8(out);
        };
        // Wraps typed text so that text rows and QDate rows share the QVariant column.
        auto txt = [](const char *s) { return QVariant(QString::fromUtf8(s)); };

        // Display form.
        row("disp YYYY/MM/DD date", "YYYY/MM/DD", S, Op::Disp, mar12, "2005/03/12");
        // Only the date part of a date-time is shown.
        row("disp date-time drops time", "YYYY/MM/DD", S, Op::Disp, QDateTime(mar12, QTime(14, 5, 9)),
            "2005/03/12");
        // An invalid QVariant and a null value of type QDate both display as empty text.
        row("disp null", "YYYY/MM/DD", S, Op::Disp, QVariant(), "");
        row("disp null date field", "YYYY/MM/DD", S, Op::Disp, QVariant(QMetaType(QMetaType::QDate)), "");
        row("disp empty text", "YYYY/MM/DD", S, Op::Disp, txt(""), "");
        // Text input is parsed first, so a one-digit month comes back zero-padded.
        row("disp text one-digit month", "YYYY/MM/DD", S, Op::Disp, txt("2005/3/12"), "2005/03/12");
        row("disp text with time", "YYYY/MM/DD", S, Op::Disp, txt("2005-03-12 14:05"), "2005/03/12");
        // Text that is no real day gives empty text, not an error.
        row("disp text no such day", "YYYY/MM/DD", S, Op::Disp, txt("2005/02/30"), "");
        row("disp YYYY/MM/DD sep -", "YYYY/MM/DD", D, Op::Disp, mar12, "2005-03-12");
        row("disp YY/MM/DD", "YY/MM/DD", S, Op::Disp, mar12, "05/03/12");
        row("disp YY/MM/DD sep -", "YY/MM/DD", D, Op::Disp, mar12, "05-03-12");
        row("disp CC/MM/DD", "CC/MM/DD", S, Op::Disp, mar12, "94/03/12");
        row("disp CC/MM/DD 3-digit year", "CC/MM/DD", S, Op::Disp, jan5, "100/01/05");
        // 1912 is ROC year 1, padded to two digits.
        row("disp CC/MM/DD first ROC years", "CC/MM/DD", S, Op::Disp, QDate(1912, 1, 1), "01/01/01");
        row("disp CC/MM/DD sep -", "CC/MM/DD", D, Op::Disp, mar12, "94-03-12");
        row("disp CCMMDD", "CCMMDD", S, Op::Disp, mar12, "940312");
        // A three-digit ROC year makes the compact form seven digits: "100" + "01" + "05".
        row("disp CCMMDD 3-digit year", "CCMMDD", S, Op::Disp, jan5, "1000105");
        row("disp YYMMDD", "YYMMDD", D, Op::Disp, mar12, "050312");
        // YYYY/MM always prints "/", even when the style's separator is "-".
        row("disp YYYY/MM ignores sep", "YYYY/MM", D, Op::Disp, mar12, "2005/03");
        row("disp other code as pattern", "DD.MM.YYYY", S, Op::Disp, mar12, "12.03.2005");
        // Codes are compared exactly: lower case is just another pattern,
        // and patterns never take the configured separator.
        row("disp lower-case code is a pattern", "yyyy/mm/dd", D, Op::Disp, mar12, "2005/03/12");

        // Database form.
        row("save CC/MM/DD", "CC/MM/DD", S, Op::Save, txt("94/03/12"), "2005/03/12");
        row("save CC/MM/DD 3-digit year", "CC/MM/DD", S, Op::Save, txt("100/01/05"), "2011/01/05");
        // 115 + 1911 = 2026.
        row("save CC/MM/DD 3-digit year today", "CC/MM/DD", S, Op::Save, txt("115/12/11"), "2026/12/11");
        // 2026 is not a leap year, so 115/02/29 is rejected.
        row("save CC/MM/DD 3-digit year not a date", "CC/MM/DD", S, Op::Save, txt("115/02/29"), "");
        // Under CC/MM/DD, the 8-character "94/03/12" and the 9-character "100/01/05" are read,
        // while 10 and 7 characters are rejected.
        row("save CC/MM/DD 10 chars", "CC/MM/DD", S, Op::Save, txt("1115/12/11"), "");
        row("save CC/MM/DD 7 chars", "CC/MM/DD", S, Op::Save, txt("94/3/12"), "");
        row("save CC/MM/DD no such day", "CC/MM/DD", S, Op::Save, txt("94/02/30"), "");
        // 89 + 1911 = 2000, a leap year, so the 29th of February is kept.
        row("save CC/MM/DD leap day", "CC/MM/DD", S, Op::Save, txt("89/02/29"), "2000/02/29");
        row("save CC/MM/DD sep - composes with /", "CC/MM/DD", D, Op::Save, txt("94-03-12"), "2005/03/12");
        // The leading blank is counted before trimming, yet the text is still rejected.
        row("save CC/MM/DD blank counts in length", "CC/MM/DD", S, Op::Save, txt(" 94/3/12"), "");
        row("save YYYY/MM/DD", "YYYY/MM/DD", S, Op::Save, txt("2005/03/12"), "2005/03/12");
        // YYYY/MM/DD text must be exactly 10 characters, so a one-digit month fails here.
        row("save YYYY/MM/DD 9 chars", "YYYY/MM/DD", S, Op::Save, txt("2005/3/12"), "");
        row("save YYYY/MM/DD no such day", "YYYY/MM/DD", S, Op::Save, txt("2005/02/30"), "");
        row("save YYYY/MM/DD leap day", "YYYY/MM/DD", S, Op::Save, txt("2000/02/29"), "2000/02/29");
        // YYYY/MM/DD hands back the typed text itself, so the dashes stay. The ROC codes rewrite
        // their output with "/".
        row("save YYYY/MM/DD returned as typed", "YYYY/MM/DD", D, Op::Save, txt("2005-03-12"), "2005-03-12");
        // The length test sees 10 characters including the blank. The trimmed text is then
        // returned with its one-digit month.
        row("save YYYY/MM/DD trimmed after length", "YYYY/MM/DD", S, Op::Save, txt(" 2005/3/12"),
            "2005/3/12");
        row("save YY/MM/DD", "YY/MM/DD", S, Op::Save, txt("05/03/12"), "2005/03/12");
        // YY/MM/DD has no length rule, and the typed "3" survives into the result.
        row("save YY/MM/DD no length rule", "YY/MM/DD", S, Op::Save, txt("05/3/12"), "2005/3/12");
        row("save YY/MM/DD no such day", "YY/MM/DD", S, Op::Save, txt("05/02/30"), "");
        row("save YY/MM/DD empty", "YY/MM/DD", S, Op::Save, txt(""), "");
        // A compact code still reads text that has separators in it.
        row("save YYMMDD with separators", "YYMMDD", S, Op::Save, txt("05/03/12"), "2005/03/12");
        // Compact dates are split by the code's kind of year before any
        // length rule: ROC codes take two or three digits of year.
        row("save CCMMDD compact", "CCMMDD", S, Op::Save, txt("940312"), "2005/03/12");
        // Seven digits under a ROC code split as 115 / 12 / 12, giving 2026/12/12.
        row("save CCMMDD compact 3-digit year", "CCMMDD", S, Op::Save, txt("1151212"), "2026/12/12");
        row("save CCMMDD typed with separators", "CCMMDD", S, Op::Save, txt("94/03/12"), "2005/03/12");
        row("save CCMMDD 3-digit year with separators", "CCMMDD", S, Op::Save, txt("115/12/12"),
            "2026/12/12");
        // Eight digits cannot be split into a two- or three-digit ROC year, a month and a day.
        row("save CCMMDD 8 digits", "CCMMDD", S, Op::Save, txt("20050312"), "");
        row("save CCMMDD no such day", "CCMMDD", S, Op::Save, txt("940230"), "");
        // The compact form is also read under the separated ROC code: 100 / 01 / 05 gives
        // 2011/01/05.
        row("save CC/MM/DD compact", "CC/MM/DD", S, Op::Save, txt("1000105"), "2011/01/05");
        row("save YYMMDD compact", "YYMMDD", S, Op::Save, txt("051212"), "2005/12/12");
        // YYMMDD takes six digits. Seven digits are rejected.
        row("save YYMMDD 7 digits", "YYMMDD", S, Op::Save, txt("0512120"), "");
        // Eight digits under YY/MM/DD are read as a four-digit year.
        row("save YY/MM/DD compact 8 digits", "YY/MM/DD", S, Op::Save, txt("20050312"), "2005/03/12");
        // A four-digit year, as dateAddSep makes from eight digits, is read under a two-digit-year
        // code.
        row("save YY/MM/DD four-digit year from addsep", "YY/MM/DD", S, Op::Save, txt("2005/03/12"),
            "2005/03/12");
        row("save YY/MM/DD sep .", "YY/MM/DD", QStringLiteral("."), Op::Save, txt("05.03.12"), "2005/03/12");
        row("save YYYY/MM/DD compact", "YYYY/MM/DD", S, Op::Save, txt("20050312"), "2005/03/12");
        row("save YYYY/MM/DD sep .", "YYYY/MM/DD", QStringLiteral("."), Op::Save, txt("2005.03.12"),
            "2005/03/12");
        // Seven digits cannot be split under a Gregorian code.
        row("save YYYY/MM/DD 7 digits", "YYYY/MM/DD", S, Op::Save, txt("2005312"), "");
        // A pattern reads its own form, and nothing it could misread: under
        // a day-first pattern a two-digit year is not given a century.
        row("save pattern", "DD.MM.YYYY", S, Op::Save, txt("12.03.2005"), "2005/03/12");
        // The compact form of a pattern follows the pattern's order: 12 / 03 / 2005.
        row("save pattern compact", "DD.MM.YYYY", S, Op::Save, txt("12032005"), "2005/03/12");
        // A pattern rejects text in any order other than its own.
        row("save pattern wrong order", "DD.MM.YYYY", S, Op::Save, txt("2005.03.12"), "");
        row("save pattern no century guess", "DD/MM/YYYY", S, Op::Save, txt("12/03/05"), "");
        row("save pattern no such day", "DD.MM.YYYY", S, Op::Save, txt("30.02.2005"), "");
        // A ROC pattern converts its year: 115 gives 2026.
        row("save pattern ROC", "CC年MM月DD日", S, Op::Save, txt("115年12月12日"), "2026/12/12");
        // A ROC pattern also reads the separated ROC form.
        row("save pattern ROC typed with separators", "CC年MM月DD日", S, Op::Save, txt("94/03/12"),
            "2005/03/12");
        // YYYY/MM saves only whole dates, never a month alone.
        row("save YYYY/MM takes whole dates", "YYYY/MM", S, Op::Save, txt("2005/03/12"), "2005/03/12");
        row("save YYYY/MM month alone", "YYYY/MM", S, Op::Save, txt("2005/03"), "");

        // Separators into compact dates.
        row("addsep 8 chars", "YYYY/MM/DD", S, Op::AddSep, txt("20050312"), "2005/03/12");
        // Six characters split 2/2/2.
        row("addsep 6 chars ROC", "CC/MM/DD", S, Op::AddSep, txt("940312"), "94/03/12");
        row("addsep 6 chars", "YY/MM/DD", S, Op::AddSep, txt("050312"), "05/03/12");
        row("addsep has separator", "YYYY/MM/DD", S, Op::AddSep, txt("2005/03/12"), "2005/03/12");
        // Seven characters give empty text under a Gregorian code, while the ROC code below splits
        // them 3/2/2.
        row("addsep 7 chars", "YYYY/MM/DD", S, Op::AddSep, txt("2005312"), "");
        row("addsep 7 chars ROC", "CC/MM/DD", S, Op::AddSep, txt("1151211"), "115/12/11");
        row("addsep empty", "YYYY/MM/DD", S, Op::AddSep, txt(""), "");
        // No digits are required: any eight-character run is cut the same way.
        row("addsep no digit test", "YYYY/MM/DD", S, Op::AddSep, txt("ab12cd"), "ab/12/cd");
        row("addsep sep -", "YYYY/MM/DD", D, Op::AddSep, txt("20050312"), "2005-03-12");
        // Only the style's own separator marks text as already separated. A "/" under "-" is
        // neither kept nor re-split.
        row("addsep other separator is no separator", "YYYY/MM/DD", D, Op::AddSep, txt("2005/03/12"), "");
        row("addsep pattern form kept", "YYYY-MM-DD", S, Op::AddSep, txt("2005-03-12"), "2005-03-12");
        // Under a pattern, compact digits receive the pattern's punctuation.
        row("addsep pattern compact", "DD.MM.YYYY", S, Op::AddSep, txt("12032005"), "12.03.2005");
        // Text that does not read as the pattern's date falls back to a 4/2/2 split with "/".
        row("addsep pattern no date", "DD.MM.YYYY", S, Op::AddSep, txt("abcdefgh"), "abcd/ef/gh");
        row("disp pattern ROC year", "CC.MM.DD", S, Op::Disp, mar12, "94.03.12");
    }

    void conversions()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, sep);
        QFETCH(Op, op);
        QFETCH(QVariant, input);
        QFETCH(QString, expected);

        // The RecordingUi collects any message a conversion shows. It is checked empty after the
        // comparison.
        RecordingUi ui;
        const DateStyle style(calendar, sep);
        QString got;
        switch (op) {
        case Op::Disp:
            got = DBDateDisp(style, input);
            break;
        case Op::Save:
            // Save and AddSep work on text only, so the QVariant is converted first.
            got = DBDateSave(style, input.toString());
            break;
        case Op::AddSep:
            got = dateAddSep(style, input.toString());
            break;
        }
        QCOMPARE(got, expected);
        // A text that is not a date is an answer, not a failure.
        QVERIFY(ui.shown.isEmpty());
    }

    // What a date field shows under each calendar code reads back to the same
    // date, straight (the store page, batch runs) and through dateAddSep
    // (the material page), and what a user types in the compact form of the
    // code does too. Dates from 2000 on: two-digit years are this century's.
    void fieldRoundTrip_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("compact");

        // One calendar code and separator, with the texts for 2026-12-12. That date is ROC year
        // 115 and two-digit year 26.
        struct Code
        {
            const char *code;
            const char *sep;
            const char *shown;   // 2026/12/12
            const char *compact; // the same date as a run of digits
        };
        const Code codes[] = {
            {"CC/MM/DD", "/", "115/12/12", "1151212"},
            {"CC/MM/DD", "-", "115-12-12", "1151212"},
            {"CCMMDD", "/", "1151212", "1151212"},
            {"YY/MM/DD", "/", "26/12/12", "261212"},
            {"YY/MM/DD", ".", "26.12.12", "261212"},
            {"YYMMDD", "/", "261212", "261212"},
            {"YYYY/MM/DD", "/", "2026/12/12", "20261212"},
            {"YYYY/MM/DD", ".", "2026.12.12", "20261212"},
            {"YYYY/MM", "/", "2026/12/12", "20261212"},
            {"YYYY-MM-DD", "/", "2026-12-12", "20261212"},
            {"DD/MM/YYYY", "/", "12/12/2026", "12122026"},
            {"YYYY年MM月DD日", "/", "2026年12月12日", "20261212"},
            {"CC.MM.DD", "/", "115.12.12", "1151212"},
        };
        // The row name joins code and separator, because the same code appears with several
        // separators.
        for (const Code &c : codes)
            QTest::addRow("%s sep %s", c.code, c.sep)
                << QString::fromUtf8(c.code) << QString::fromUtf8(c.sep) << QDate(2026, 12, 12)
                << QString::fromUtf8(c.shown) << QString::fromUtf8(c.compact);
        // Two-digit ROC years, the first day of a year, a leap day.
        QTest::newRow("CC/MM/DD 2-digit year")
            << QStringLiteral("CC/MM/DD") << QStringLiteral("/") << QDate(2005, 3, 12)
            << QStringLiteral("94/03/12") << QStringLiteral("940312");
        // 2000-02-29 is ROC year 89, so the round trip crosses a leap day with a two-digit ROC
        // year.
        QTest::newRow("CCMMDD 2-digit year")
            << QStringLiteral("CCMMDD") << QStringLiteral("/") << QDate(2000, 2, 29)
            << QStringLiteral("890229") << QStringLiteral("890229");
        // The year 2000 prints as "00", which must still read back into this century.
        QTest::newRow("YYMMDD new year")
            << QStringLiteral("YYMMDD") << QStringLiteral("/") << QDate(2000, 1, 1)
            << QStringLiteral("000101") << QStringLiteral("000101");
    }
    void fieldRoundTrip()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, sep);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QFETCH(QString, compact);

        RecordingUi ui;
        const DateStyle style(calendar, sep);
        // Qt format letters: MM is the month. This is the database form that compact input must
        // produce.
        const QString dbForm = date.toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(DateFieldText(style, date), shown);
        const QString saved = DBDateSave(style, shown);
        // The saved text need not equal dbForm, since DBDateSave may return the typed form. Only
        // the date it parses to is compared.
        QVERIFY2(ParseDateValue(saved) && ParseDateValue(saved)->date() == date, qPrintable(saved));
        // DateFieldText also takes the saved text, not just a QDate, and must reproduce the shown
        // form.
        QCOMPARE(DateFieldText(style, saved), shown);
        // A shown text passed through dateAddSep must save the same way as without it.
        QCOMPARE(DBDateSave(style, dateAddSep(style, shown)), saved);
        // Typed compact digits must save straight to the database form.
        QCOMPARE(DBDateSave(style, compact), dbForm);
        QCOMPARE(DBDateSave(style, dateAddSep(style, compact)), dbForm);
        QVERIFY(ui.shown.isEmpty());
    }

    // Codes that leave out part of a date cannot carry a query date: their
    // date fields take the whole date of the same calendar.
    void dateFieldCode_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("field");
        QTest::newRow("YYYY/MM") << QStringLiteral("YYYY/MM") << QStringLiteral("YYYY/MM/DD");
        QTest::newRow("pattern without day") << QStringLiteral("MM-YYYY") << QStringLiteral("YYYY/MM/DD");
        QTest::newRow("ROC pattern without day") << QStringLiteral("CC/MM") << QStringLiteral("CC/MM/DD");
        QTest::newRow("pattern without year") << QStringLiteral("MM/DD") << QStringLiteral("YYYY/MM/DD");
        QTest::newRow("named code") << QStringLiteral("CCMMDD") << QStringLiteral("CCMMDD");
        QTest::newRow("whole pattern") << QStringLiteral("DD.MM.YYYY") << QStringLiteral("DD.MM.YYYY");
        // An unset calendar falls back to YYYY/MM/DD.
        QTest::newRow("unset") << QString() << QStringLiteral("YYYY/MM/DD");
    }
    void dateFieldCode()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, field);
        const DateStyle style(calendar, QString());
        QCOMPARE(DateFieldCode(style), field);
        // Labels keep the code itself.
        if (calendar == QLatin1String("YYYY/MM"))
            QCOMPARE(DBDateDisp(style, QDate(2005, 3, 12)), QStringLiteral("2005/03"));
    }

    void explicitCodeOverridesConfiguredOne()
    {
        const DateStyle style(QStringLiteral("YYYY/MM/DD"), QStringLiteral("/"));
        // The third argument replaces the style's code for this one call: 2005 is shown as ROC 94.
        QCOMPARE(DBDateDisp(style, QDate(2005, 3, 12), QStringLiteral("CC/MM/DD")),
                 QStringLiteral("94/03/12"));
    }

    // What a user types into a date field under the "-" separator goes
    // through dateAddSep and DBDateSave and comes out in the typed form.
    void typedCompactDateRoundTrip()
    {
        const DateStyle dashed(QStringLiteral("YYYY/MM/DD"), QStringLiteral("-"));
        // dateAddSep gives "2005-03-12". DBDateSave returns YYYY/MM/DD text as typed, so the
        // dashes remain.
        QCOMPARE(DBDateSave(dashed, dateAddSep(dashed, QStringLiteral("20050312"))),
                 QStringLiteral("2005-03-12"));
        const DateStyle roc(QStringLiteral("CC/MM/DD"), QStringLiteral("/"));
        // Under ROC, "94/03/12" is converted, so the result is the Gregorian form with "/".
        QCOMPARE(DBDateSave(roc, dateAddSep(roc, QStringLiteral("940312"))), QStringLiteral("2005/03/12"));
    }

    void parser_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a date

        // A default QDateTime is invalid and marks rows whose value must not parse.
        const QDateTime none;
        const QDateTime mar12(QDate(2005, 3, 12), QTime(0, 0));
        auto txt = [](const char *s) { return QVariant(QString::fromLatin1(s)); };
        QTest::newRow("slashes") << txt("2005/03/12") << mar12;
        QTest::newRow("dashes one-digit") << txt("2005-3-5") << QDateTime(QDate(2005, 3, 5), QTime(0, 0));
        QTest::newRow("one-digit month") << txt("2005/3/12") << mar12;
        // Surrounding blanks are trimmed before parsing.
        QTest::newRow("blanks around") << txt(" 2005/03/12 ") << mar12;
        // One text must use one separator throughout.
        QTest::newRow("mixed separators") << txt("2005/03-12") << none;
        // The parser takes only four-digit years. Century handling belongs to DBDateSave, not
        // here.
        QTest::newRow("two-digit year") << txt("05/03/12") << none;
        QTest::newRow("no separators") << txt("20050312") << none;
        QTest::newRow("Feb 30") << txt("2005/02/30") << none;
        QTest::newRow("leap day 2000") << txt("2000/02/29") << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
        // 1900 is not a leap year, being divisible by 100 but not by 400.
        QTest::newRow("no leap day 1900") << txt("1900/02/29") << none;
        QTest::newRow("month 13") << txt("2005/13/01") << none;
        QTest::newRow("hh:mm") << txt("2005/03/12 14:05") << QDateTime(QDate(2005, 3, 12), QTime(14, 5));
        QTest::newRow("hh:mm:ss") << txt("2005/03/12 14:05:09")
                                  << QDateTime(QDate(2005, 3, 12), QTime(14, 5, 9));
        // The date-time text form with "T" and milliseconds is also read.
        QTest::newRow("driver ISO form")
            << txt("2005-03-12T14:05:09.250") << QDateTime(QDate(2005, 3, 12), QTime(14, 5, 9, 250));
        // Hour 24 is rejected rather than rolled over into the next day.
        QTest::newRow("hour 24") << txt("2005/03/12 24:00") << none;
        QTest::newRow("trailing junk") << txt("2005/03/12x") << none;
        QTest::newRow("words") << txt("today") << none;
        QTest::newRow("QDate") << QVariant(QDate(2005, 3, 12)) << mar12;
        QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2005, 3, 12), QTime(8, 0)))
                                   << QDateTime(QDate(2005, 3, 12), QTime(8, 0));
        QTest::newRow("invalid QDate") << QVariant(QDate()) << none;
        // A plain number is not taken as a date.
        QTest::newRow("number") << QVariant(38423) << none;
    }

    void parser()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = ParseDateValue(value);
        // IsDate must agree with ParseDateValue on every row.
        QCOMPARE(got.has_value(), expected.isValid());
        QCOMPARE(IsDate(value), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
    }

    void pattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("YYYY/MM") << QStringLiteral("YYYY/MM") << QStringLiteral("2005/03");
        QTest::newRow("YYMMDD") << QStringLiteral("YYMMDD") << QStringLiteral("050307");
        // Pattern letters are matched in any case.
        QTest::newRow("any case") << QStringLiteral("yyyy-mm-dd") << QStringLiteral("2005-03-07");
        QTest::newRow("others copied") << QStringLiteral("DD.MM.YY 年") << QStringLiteral("07.03.05 年");
        // Single letters print without zero padding.
        QTest::newRow("single letters") << QStringLiteral("YYYY/M/D") << QStringLiteral("2005/3/7");
        // CC prints the ROC year: 2005 gives 94.
        QTest::newRow("ROC year") << QStringLiteral("cc/MM/DD") << QStringLiteral("94/03/07");
        // An empty pattern formats to empty text.
        QTest::newRow("empty") << QString() << QString();
    }

    void pattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(FormatDatePattern(QDate(2005, 3, 7), pattern), expected);
    }

    // Before the configuration is read the installation defaults apply:
    // to a style made from empty values and to one made from an unread
    // configuration alike.
    void unsetSettingsUseDefaults()
    {
        // A default LocalConfig stands for a configuration not yet read. DateStyle::of must then
        // give the same defaults as empty values.
        const LocalConfig unread;
        for (const DateStyle &style : {DateStyle(), DateStyle(QString(), QString()), DateStyle::of(unread)}) {
            QCOMPARE(style, DateStyle(QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")));
            QCOMPARE(DBDateDisp(style, QDate(2005, 3, 12)), QStringLiteral("2005/03/12"));
            QCOMPARE(dateAddSep(style, QStringLiteral("20050312")), QStringLiteral("2005/03/12"));
            QCOMPARE(DBDateSave(style, QStringLiteral("2005/03/12")), QStringLiteral("2005/03/12"));
        }
        LocalConfig read;
        // gsCalendar and gsDateSep are the fields DateStyle::of copies into the style.
        read.gsCalendar = QStringLiteral("CC/MM/DD");
        read.gsDateSep = QStringLiteral("-");
        QCOMPARE(DateStyle::of(read), DateStyle(QStringLiteral("CC/MM/DD"), QStringLiteral("-")));
    }

    // Two styles in one process each keep their own texts, whichever was
    // used last: nothing of one is remembered for the other.
    void stylesSideBySide()
    {
        const DateStyle roc(QStringLiteral("CC/MM/DD"), QStringLiteral("-"));
        const DateStyle gregorian(QStringLiteral("YYYY/MM/DD"), QStringLiteral("."));
        const QDate mar12(2005, 3, 12);
        // The second round runs after the other style was used last, so any value carried over
        // between calls would show up here.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(DateFieldText(roc, mar12), QStringLiteral("94-03-12"));
            QCOMPARE(DateFieldText(gregorian, mar12), QStringLiteral("2005.03.12"));
            QCOMPARE(dateAddSep(roc, QStringLiteral("940312")), QStringLiteral("94-03-12"));
            QCOMPARE(dateAddSep(gregorian, QStringLiteral("20050312")), QStringLiteral("2005.03.12"));
            QCOMPARE(DBDateSave(roc, QStringLiteral("94-03-12")), QStringLiteral("2005/03/12"));
            QCOMPARE(DBDateSave(gregorian, QStringLiteral("2005.03.12")), QStringLiteral("2005/03/12"));
            // Each reads only its own form.
            QCOMPARE(DBDateSave(gregorian, QStringLiteral("94-03-12")), QString());
        }
    }
};

QTEST_GUILESS_MAIN(tst_Dates)
#include "tst_dates.moc"
