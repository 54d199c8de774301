// Control characters from store names, file names and database messages
// must never reach a terminal or a log raw.
#include "foundation/ControlText.h"

#include <QtTest>

using namespace hof;

class tst_ControlText : public QObject
{
    Q_OBJECT
private slots:
    void escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain Chinese") << QStringLiteral("當日無資料") << QStringLiteral("當日無資料");
        QTest::newRow("tab and line breaks stay")
            << QStringLiteral("a\tb\r\nc\n") << QStringLiteral("a\tb\r\nc\n");
        QTest::newRow("terminal escape")
            << QStringLiteral("店\x1b]0;pwned\x07名") << QStringLiteral("店\\x1B]0;pwned\\x07名");
        QTest::newRow("clear screen") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1B[2J");
        // The explicit length 5 keeps the embedded NUL. Without a length, the string would end at
        // the NUL and only "a\bb" would be tested.
        QTest::newRow("backspace and NUL")
            << QString::fromUtf16(u"a\bb\0c", 5) << QStringLiteral("a\\x08b\\x00c");
        QTest::newRow("DEL and C1 CSI")
            << QString::fromUtf16(u"x\x7fy\x9bz") << QStringLiteral("x\\x7Fy\\x9Bz");
        // The literal is split because a \x escape swallows every hex digit that follows it, so
        // "c" and "d" would become part of the code unit.
        QTest::newRow("bidi override") << QString::fromUtf16(u"ab\x202e"
                                                             u"cd")
                                       << QStringLiteral("ab\\u{202E}cd");
        QTest::newRow("lone surrogate") << QString::fromUtf16(u"a\xd800"
                                                              u"b",
                                                              3)
                                        << QStringLiteral("a\\u{D800}b");
        // A valid surrogate pair is kept as it stands. Only the unpaired high surrogate in the row
        // above is escaped.
        QTest::newRow("pair kept") << QString::fromUtf16(u"\xd83d\xde00")
                                   << QString::fromUtf16(u"\xd83d\xde00");
    }
    void escaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ControlText::escaped(text), expected);
    }
};

QTEST_GUILESS_MAIN(tst_ControlText)
#include "tst_controltext.moc"
