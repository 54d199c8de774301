// Text widths of a document font are the widths Qt measures, to the last
// 1/64 pixel, whether they come from the face's metrics table or from Qt:
// a width off by that much moves a line break or a column's last figure.
// Fonts need a GUI application (offscreen), hence QTEST_MAIN.

#include "output/FaceAdvances.h"
#include "output/FaceMetricsTables.h"
#include "output/FontEntry.h"
#include "output/ReportFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>

#include <optional>

using namespace hof;

namespace {

bool measuredFromTable(QChar c)
{
    const QChar::Script script = c.script();
    return !c.isSurrogate() &&
           (script == QChar::Script_Common || script == QChar::Script_Latin || script == QChar::Script_Han);
}

QString codePoint(char32_t u)
{
    return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestFontEntry : public QObject
{
    Q_OBJECT

private slots:
    void widthsAreQtsForEveryCharacterOfTheFace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sizeTwips");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("fromTable");
        QTest::addColumn<int>("sameFaceAt"); // size of a font the face is taken from, 0 = none

        // The report faces at the sizes the reports use, regular and bold
        // (the Kai and Ming faces' bold is synthesised, Liberation Serif's
        // a face of its own), each looked up by itself or taken from the
        // same face at another size, as a document's later fonts are.
        QTest::newRow("Kai 8 pt") << QStringLiteral("標楷體") << 160 << false << true << 0;
        QTest::newRow("Kai 10 pt bold, from 15 pt bold")
            << QStringLiteral("標楷體") << 200 << true << true << 300;
        QTest::newRow("Kai 16 pt, from 8 pt") << QStringLiteral("標楷體") << 320 << false << true << 160;
        QTest::newRow("Ming 9 pt") << QStringLiteral("細明體") << 180 << false << true << 0;
        QTest::newRow("Ming 12 pt bold, from 9 pt bold")
            << QStringLiteral("新細明體") << 240 << true << true << 180;
        QTest::newRow("Latin companion 8 pt")
            << QStringLiteral("Liberation Serif") << 160 << false << true << 0;
        QTest::newRow("Latin companion 11 pt bold, from 14 pt bold")
            << QStringLiteral("Liberation Serif") << 220 << true << true << 280;
        QTest::newRow("smallest size, from 8 pt") << QStringLiteral("標楷體") << 1 << false << true << 160;
        // A CFF face is left to Qt: its driver rounds otherwise.
        QTest::newRow("CFF face") << QStringLiteral("Noto Sans CJK TC") << 200 << false << false << 0;
        QTest::newRow("CFF face, from 8 pt")
            << QStringLiteral("Noto Sans CJK TC") << 200 << false << false << 160;
    }

    void widthsAreQtsForEveryCharacterOfTheFace()
    {
        QFETCH(QString, name);
        QFETCH(int, sizeTwips);
        QFETCH(bool, bold);
        QFETCH(bool, fromTable);
        QFETCH(int, sameFaceAt);

        // Every row reads its face's table through the same shared tables,
        // as the fonts of one document do: a table given to the wrong face
        // (Liberation Serif's regular to its bold) shows here.
        std::optional<FontEntry> sameFace;
        if (sameFaceAt > 0)
            sameFace.emplace(name, sameFaceAt, bold, &m_tables);
        FontEntry entry(name, sizeTwips, bold, &m_tables, sameFace ? &*sameFace : nullptr);
        const QRawFont face = QRawFont::fromFont(entry.font);
        if (face.familyName() != ReportFonts::families(name).constFirst())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(name)));
        QCOMPARE(FaceAdvances(face).usable(), fromTable);

        // Qt's own measure: the font looked up afresh.
        const QFontMetricsF qt(entry.font);
        QVERIFY2(entry.ascent == qt.ascent() && entry.descent == qt.descent(),
                 qPrintable(QStringLiteral("ascent %1, descent %2; Qt %3, %4")
                                .arg(entry.ascent)
                                .arg(entry.descent)
                                .arg(qt.ascent())
                                .arg(qt.descent())));
        QCOMPARE(entry.rawFont().pixelSize(), qreal(sizeTwips));
        QStringList wrong;
        int compared = 0;
        for (char32_t u = 0x20; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (!measuredFromTable(c) || !face.supportsCharacter(c))
                continue;
            ++compared;
            const float expected = float(qt.horizontalAdvance(c));
            if (entry.advance(c) != expected && wrong.size() < 10)
                wrong << QStringLiteral("%1: %2, Qt %3")
                             .arg(codePoint(u))
                             .arg(double(entry.advance(c)), 0, 'f', 6)
                             .arg(double(expected), 0, 'f', 6);
        }
        QVERIFY2(compared > 200, qPrintable(QString::number(compared)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Characters measured by Qt: combining marks, scripts Qt may take from
    // another face, characters the face lacks (a fallback face draws them),
    // characters outside the basic plane. Widths of whole texts mixing them
    // with the face's own are Qt's sums.
    void widthsOfTextsMixingFacesAreQts()
    {
        for (const QString &name : {QStringLiteral("標楷體"), QStringLiteral("細明體")}) {
            FontEntry entry(name, 200, false);
            const QFontMetricsF qt(entry.font);
            const QString texts[] = {
                QStringLiteral("牛肉麵 12,345.50"),
                QStringLiteral("e\u0301 \u00E9"),          // a combining accent, then the composed letter
                QStringLiteral("\uD55C\uAE00 가"),         // Hangul: a fallback face
                QStringLiteral("\u0E01\u0E32 \u05D0"),     // Thai and Hebrew
                QStringLiteral("\U00020000\U0002A6D6 字"), // outside the basic plane
                QStringLiteral("\u00A0\t\u3000\uFF11\uFF0C"),
            };
            for (const QString &text : texts) {
                double expected = 0;
                for (qsizetype i = 0; i < text.size(); ++i) {
                    if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
                        expected += float(qt.horizontalAdvance(text.mid(i, 2)));
                        ++i;
                    } else {
                        expected += float(qt.horizontalAdvance(text.at(i)));
                    }
                }
                const double got = entry.width(text.constData(), text.size());
                QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %2: %3, Qt %4")
                                                         .arg(name, text)
                                                         .arg(got, 0, 'f', 6)
                                                         .arg(expected, 0, 'f', 6)));
            }
        }
    }

    // The preview draws glyph runs with the font's face: a face taken from
    // another size must draw exactly as the face looked up for this size
    // (same antialiasing, hinting and weight).
    void faceTakenAtAnotherSizeDrawsAsLookedUp()
    {
        const QString text = QStringLiteral("牛肉麵 12,345.50 合計");
        const auto draw = [&text](FontEntry &entry) {
            QList<quint32> glyphs;
            QList<QPointF> positions;
            if (!entry.appendGlyphs(text.constData(), text.size(), 10, 30, glyphs, positions))
                return QImage();
            QImage image(400, 50, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QGlyphRun run;
            run.setRawFont(entry.rawFont());
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
            return image;
        };
        FontEntry eightPoint(QStringLiteral("標楷體"), 160, false);
        FontEntry taken(QStringLiteral("標楷體"), 24, false, nullptr, &eightPoint);
        FontEntry lookedUp(QStringLiteral("標楷體"), 24, false);
        const QImage expected = draw(lookedUp);
        QVERIFY(!expected.isNull());
        int inked = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                inked += expected.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
        QCOMPARE(draw(taken), expected);
    }

    void fontsOfOneFaceShareItsTable()
    {
        FaceMetricsTables tables;
        const auto tableOf = [&tables](const QString &name, int sizeTwips, bool bold) {
            return tables.horizontalMetrics(
                QRawFont::fromFont(ReportFonts::reportFont(name, sizeTwips, bold)));
        };
        const QByteArray kai = tableOf(QStringLiteral("標楷體"), 160, false);
        QVERIFY(!kai.isEmpty());
        QCOMPARE(tableOf(QStringLiteral("標楷體"), 300, true).constData(), kai.constData());
        QVERIFY(tableOf(QStringLiteral("細明體"), 160, false) != kai);
        const QByteArray serif = tableOf(QStringLiteral("Liberation Serif"), 160, false);
        QCOMPARE(tableOf(QStringLiteral("Liberation Serif"), 240, false).constData(), serif.constData());
        QVERIFY(tableOf(QStringLiteral("Liberation Serif"), 160, true) != serif);
    }

    void tableIsRefusedWhereItCannotAnswerExactly()
    {
        QVERIFY(!FaceAdvances(QRawFont()).usable());
        FontEntry entry(QStringLiteral("標楷體"), 200, false);
        QRawFont face = QRawFont::fromFont(entry.font);
        QVERIFY(FaceAdvances(face).usable());
        face.setPixelSize(200.5);
        QVERIFY(!FaceAdvances(face).usable());
    }

private:
    FaceMetricsTables m_tables;
};

QTEST_MAIN(TestFontEntry)
#include "tst_fontentry.moc"
