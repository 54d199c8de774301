// Figures in table cells as a reader sees them: never split over two lines,
// never out of their cell, in the preview, the printer and PDF alike (one
// paint path). Fonts need a GUI application (offscreen), hence QTEST_MAIN.

#include "output/ReportDocument.h"
#include "reports/GrossProfitReport.h"
#include "reports/MaterialUsageReport.h"
#include "reports/SingleDayReport.h"
#include "reports/StorePeriodReport.h"

#include "CellFitCheck.h"
#include "ReportTables.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace hof;
using namespace hof::test;

namespace {

const QColor kYellow(255, 255, 0);

// A row of the format's column count, every cell the same text.
QString rowOf(const QString &format, const QString &cell)
{
    const int cols = int(format.count(QLatin1Char('|'))) + 1;
    QStringList cells;
    for (int c = 0; c < cols; ++c)
        cells << cell;
    return cells.join(QLatin1Char('|')) + QLatin1Char(';');
}

} // namespace

class TestCellFit : public QObject
{
    Q_OBJECT

private slots:
    // The four table layouts the reports print, with figures of big chains:
    // totals of 7 to 10 digits, 4-decimal values, negative amounts, long
    // codes and dates.
    void wideFiguresStayWhole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("caption");
        QTest::newRow("single-day") << SingleDayReport::tableFormat() << SingleDayReport::captionLine();
        QTest::newRow("store-period") << StorePeriodReport::tableFormat() << StorePeriodReport::captionLine();
        QTest::newRow("gross-profit") << GrossProfitReport::tableFormat() << GrossProfitReport::captionLine();
        QTest::newRow("material") << MaterialUsageReport::tableFormat() << MaterialUsageReport::captionLine();
    }
    void wideFiguresStayWhole()
    {
        QFETCH(QString, format);
        QFETCH(QString, caption);
        ReportDocument doc;
        StartReportTables(doc);
        doc.addTable(format, QString(), caption, QColor(), kYellow, true);
        const QStringList figures{QStringLiteral("4098639"),          QStringLiteral("291663980"),
                                  QStringLiteral("1171367.5"),        QStringLiteral("4098639123"),
                                  QStringLiteral("-1234567.25"),      QStringLiteral("1427.5"),
                                  QStringLiteral("12.3456"),          QStringLiteral("168428142.8"),
                                  QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("2026/12/12"),
                                  QStringLiteral("9999999999999.99")};
        for (const QString &figure : figures)
            doc.addTable(format, caption, rowOf(format, figure), kYellow, QColor(), true);
        doc.endDoc();

        const QStringList problems = CellFitProblems(doc);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 8).join(QLatin1Char('\n'))));
        // Every figure is there whole, as one run.
        for (const QString &figure : figures) {
            int whole = 0;
            for (int page = 1; page <= doc.pageCount(); ++page)
                for (const auto &run : doc.textRuns(page))
                    whole += run.text == figure;
            QVERIFY2(whole > 0, qPrintable(figure));
        }
    }

    // Texts with places to break wrap as before: a long dish name, and words
    // with blanks, take more lines in their cell.
    void textsWithBreaksStillWrap()
    {
        ReportDocument doc;
        StartReportTables(doc);
        const QString format = QStringLiteral("<1000|>600;");
        doc.addTable(format, QString(), QStringLiteral("招牌紅燒牛肉麵加大碗附小菜|12 34 56 78 90;"));
        doc.endDoc();
        int nameLines = 0, numberLines = 0;
        for (const auto &run : doc.textRuns(1)) {
            nameLines += run.text.contains(QStringLiteral("麵")) || run.text.startsWith(QStringLiteral("招"));
            numberLines += run.text.contains(QLatin1Char('1')) || run.text.contains(QLatin1Char('9'));
        }
        QVERIFY2(nameLines >= 1 && doc.textRuns(1).size() >= 4, "the name and the spaced numbers wrap");
        const QStringList problems = CellFitProblems(doc);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Condensing has a floor: a word far too wide for its cell is set in a
    // smaller size rather than squeezed to a sliver.
    void veryLongWordsGetSmaller()
    {
        ReportDocument doc;
        StartReportTables(doc);
        const QString word = QStringLiteral("12345678901234567890");
        doc.addTable(QStringLiteral(">600;"), QString(), word + QLatin1Char(';'));
        doc.endDoc();
        const auto runs = doc.textRuns(1);
        QCOMPARE(runs.size(), size_t(1));
        QCOMPARE(runs.front().text, word);
        QVERIFY2(runs.front().sizeTwips < 160, qPrintable(QString::number(runs.front().sizeTwips)));
        // No smaller than needed: the word still fills most of its cell.
        QVERIFY2(runs.front().width >= 450, qPrintable(QString::number(runs.front().width)));
        const QStringList problems = CellFitProblems(doc);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Figures take the Latin companion face, whose digits are half an em
    // wide like the Windows Ming faces' the column widths were set for.
    void digitsAreHalfAnEm()
    {
        ReportDocument doc;
        StartReportTables(doc);
        doc.setFontSize(10);
        const double width = doc.textWidth(QStringLiteral("0123456789"));
        QVERIFY2(width <= 10 * 200 * 0.5 + 1, qPrintable(QString::number(width)));
    }

    // The painter draws what the layout measured: the ink of a condensed
    // figure stays between its cell's lines, on every device.
    void condensedInkStaysInItsCell()
    {
        ReportDocument doc;
        doc.setMargins(0, 0, 0, 0);
        doc.setFont(QStringLiteral("標楷體"), 8, false);
        doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
        doc.startDoc();
        doc.addTable(QStringLiteral(">600|>600|>600;"), QString(), QStringLiteral("|4098639123|;"));
        doc.endDoc();
        const auto grid = doc.grids(1).front();
        const double scale = 0.2; // 288 dpi
        QImage image(int(doc.pageWidth() * scale), int(doc.pageHeight() * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            doc.paintPage(1, &painter, scale);
        }
        // Dark pixels inside the outer cells, away from the grid lines.
        int stray = 0, ink = 0;
        const int top = int(grid.ys[0] * scale) + 2, bottom = int(grid.ys[1] * scale) - 2;
        for (int y = top; y < bottom; ++y) {
            for (int x = int(grid.xs[0] * scale) + 2; x < int(grid.xs[3] * scale) - 2; ++x) {
                const bool dark = qGray(image.pixel(x, y)) < 128;
                const bool middle = x > grid.xs[1] * scale + 1 && x < grid.xs[2] * scale - 1;
                const bool line =
                    std::abs(x - grid.xs[1] * scale) <= 1 || std::abs(x - grid.xs[2] * scale) <= 1;
                if (dark && middle)
                    ++ink;
                else if (dark && !line)
                    ++stray;
            }
        }
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
        QCOMPARE(stray, 0);
    }
};

QTEST_MAIN(TestCellFit)
#include "tst_cellfit.moc"
