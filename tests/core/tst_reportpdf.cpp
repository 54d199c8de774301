// The report document written as PDF and painted on small devices, read back
// the way a user would see it: pdftotext for the words, pdffonts for the
// faces, pixels for the lines.

#include "foundation/Clock.h"
#include "foundation/Failure.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"

#include "TestEnv.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace hof;

namespace {

// Builds a multi-page landscape report through PreparedReport, writes it as PDF and checks it with
// the poppler command-line tools and by painting a page into a small image. buildSingleDay fills
// the document; run, pdfPages and pdfPageTexts read the written file back as page counts and
// per-page text. The clock is fixed in initTestCase so the printed time in every page header is
// predictable. Each test builds its own PreparedReport, and all files go into one temporary
// directory that lives as long as the test object.
const QString kFormat =
    QStringLiteral("<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|>700;");
const QString kCaption = QStringLiteral(
    "項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|庫存|金額|盤盈虧");
const QStringList kItems = {QStringLiteral("紅燒牛肉麵"), QStringLiteral("滷肉飯"),
                            QStringLiteral("珍珠奶茶"), QStringLiteral("小籠包(8入)")};

// Adds the letterhead, title and program number before ResetPage and startDoc, then a 300-unit
// gap, the caption row, one body row per count and a 合計 total row, then the loss-rate paragraph.
// Each body row has 17 cells, the same count as kFormat and kCaption. Row i is the item name
// kItems[i % 4] with i appended, then (i+1)*c for c = 1..16: row 2 reads 珍珠奶茶2, 3, 6, 9, 12 and so
// on, which wholeReport matches.
void buildSingleDay(PreparedReport &preview, int rows)
{
    preview.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontBold(false);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.setFontSize(12);
    doc.paragraph(QStringLiteral("分店：A001,A002"));
    doc.paragraph(QStringLiteral("盤點日期：113/05/20"));
    doc.setCurrentY(doc.currentY() + 300);
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QColor yellow = vbColor(0x0000FFFF);
    doc.addTable(kFormat, QString(), kCaption, QColor(), yellow, true);
    for (int i = 0; i < rows; ++i) {
        QString line = kItems[i % kItems.size()] + QString::number(i);
        for (int c = 1; c < 17; ++c)
            line += QLatin1Char('|') + QString::number((i + 1) * c);
        // Every body row is passed with kCaption beside it, and wholeReport expects 項目名稱 on every
        // page, not only the first.
        doc.addTable(kFormat, kCaption, line + QLatin1Char(';'), yellow, QColor(), true);
    }
    doc.addTable(kFormat, kCaption, QStringLiteral("合計|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16;"), yellow,
                 QColor(), true);
    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(14);
    doc.paragraph(QStringLiteral("報廢耗損率：33.333%"));
    doc.endDoc();
}

// Returns only standard output. A process that has not finished within 60 seconds gives an empty
// string, so callers see no pages rather than hanging.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    // pdfinfo prints a "Pages:" line; an empty or unparsable output gives -1, which never equals a
    // real page count.
    for (const QString &line : run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of each page (pdftotext ends pages with a form feed).
QStringList pdfPageTexts(const QString &path)
{
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // Text ending in a form feed leaves an empty last piece after the split; dropping it lets the
    // list size equal the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeReport();
    void pageRange();
    void unwritablePath();
    void linesStayVisibleWhenSmall();

private:
    test::TestInstall *m_install = nullptr;
    QTemporaryDir m_dir;
};

void TestReportPdf::initTestCase()
{
    m_install = new test::TestInstall;
    // The fixed clock makes the header read 列印時間: 2024/05/20 14:05:09, which wholeReport looks for
    // on every page.
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("poppler-utils are missing");
}

void TestReportPdf::wholeReport()
{
    PreparedReport preview;
    // 150 rows are enough to need at least three pages, so the per-page header and page-number
    // checks cover first, middle and last pages.
    buildSingleDay(preview, 150);
    const int n = preview.document().pageCount();
    QVERIFY(n >= 3);
    const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
    preview.writePdf(path);
    QCOMPARE(pdfPages(path), n);

    const QStringList pages = pdfPageTexts(path);
    QCOMPARE(pages.size(), n);
    for (int i = 0; i < n; ++i) {
        const QString &text = pages[i];
        QVERIFY2(text.contains(QStringLiteral("分店進銷存日報表")), qPrintable(QString::number(i + 1)));
        QVERIFY(text.contains(QStringLiteral("好吃餐飲股份有限公司")));
        QVERIFY(text.contains(QStringLiteral("列印時間: 2024/05/20 14:05:09")));
        QVERIFY(text.contains(QStringLiteral("程式編號:HOF0318")));
        // Page numbers read as current/total, and the total comes from the document's own page
        // count n.
        QVERIFY(text.contains(QStringLiteral("頁次:%1/%2").arg(i + 1).arg(n)));
        QVERIFY(text.contains(QStringLiteral("項目名稱"))); // heading on every page
    }
    QVERIFY(pages.first().contains(QStringLiteral("分店：A001,A002")));
    QVERIFY(pages.first().contains(QStringLiteral("滷肉飯1")));
    QVERIFY(pages.first().contains(QStringLiteral("小籠包(8入)3")));
    QVERIFY(pages.last().contains(QStringLiteral("合計")));
    QVERIFY(pages.last().contains(QStringLiteral("報廢耗損率：33.333%")));
    // A row reads across in its column order.
    QRegularExpression row(QStringLiteral("珍珠奶茶2\\s+3\\s+6\\s+9\\s+12\\s"));
    QVERIFY(row.match(pages.first()).hasMatch());

    // Chinese text is in the Kai face, numbers in the Latin serif companion, both embedded.
    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    QVERIFY2(fonts.contains(QStringLiteral("UKai")), qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSerif")), qPrintable(fonts));
    // The first two lines of pdffonts output are the column heading and its rule. Every later,
    // non-blank line describes one font and must show yes in its embedded column.
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
}

void TestReportPdf::pageRange()
{
    PreparedReport preview;
    buildSingleDay(preview, 150);
    const int n = preview.document().pageCount();
    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    // Pages 2 to 3 give a two-page file, but the page labels still count against the whole report,
    // so they read 2/n and 3/n.
    preview.writePdf(path, 2, 3);
    QCOMPARE(pdfPages(path), 2);
    const QStringList pages = pdfPageTexts(path);
    QVERIFY(pages.value(0).contains(QStringLiteral("頁次:2/%1").arg(n)));
    QVERIFY(pages.value(1).contains(QStringLiteral("頁次:3/%1").arg(n)));
}

void TestReportPdf::unwritablePath()
{
    PreparedReport preview;
    buildSingleDay(preview, 5);
    try {
        preview.writePdf(QStringLiteral("/nonexistent-folder/x.pdf"));
        QFAIL("no failure");
    } catch (const Failure &f) {
        // A path in a folder that does not exist raises Failure number 75, and the QFAIL above
        // runs only if writePdf returns normally.
        QCOMPARE(f.number(), 75);
    }
    ReportDocument empty;
    // A ReportDocument that was never started also throws, so writePdf refuses to produce a file
    // with no pages.
    QVERIFY_THROWS_EXCEPTION(Failure, empty.writePdf(m_dir.filePath(QStringLiteral("empty.pdf"))));
}

void TestReportPdf::linesStayVisibleWhenSmall()
{
    PreparedReport preview;
    buildSingleDay(preview, 10);
    const ReportDocument &doc = preview.document();
    // A quarter of screen size: half-point lines would be a tenth of a pixel.
    const double scale = 96.0 / 1440.0 * 0.25;
    // One pixel is added to each side because int() truncates the scaled page size.
    QImage image(int(doc.pageWidth() * scale) + 1, int(doc.pageHeight() * scale) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        doc.paintPage(1, &painter, scale);
    }
    // grid.xs and grid.ys hold the column and row boundary positions in document units, so scaling
    // them gives pixel positions on the image.
    const auto grid = doc.grids(1).front();
    // The vertical line between two number columns, below the yellow caption.
    const int x = int(grid.xs[5] * scale);
    const int y = int((grid.ys[3] + grid.ys[4]) / 2 * scale);
    int darkest = 255;
    // Checking the pixel on each side of the scaled x allows for the line landing one pixel off
    // after rounding.
    for (int dx = -1; dx <= 1; ++dx)
        darkest = std::min(darkest, qGray(image.pixel(x + dx, y)));
    // A gray value below 80 means the line still draws as a dark pixel rather than fading into the
    // white background.
    QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));
    // The caption row is yellow.
    const QRgb caption = image.pixel(int((grid.xs[0] + grid.xs[1]) / 2 * scale) + 3,
                                     int((grid.ys[0] + grid.ys[1]) / 2 * scale));
    QVERIFY(qRed(caption) > 200 && qGreen(caption) > 200 && qBlue(caption) < 100);
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
