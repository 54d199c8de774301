// The document properties of the PDF files the preview window prints to:
// through the PDF override of the print buttons and through the printer
// dialog's print to a file, each with the report's title, the customer name,
// the program id with the report's dates and the program with its version.

#include "foundation/ProgramVersion.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/ReportPrinter.h"
#include "output/ui/frmPrint.h"
#include "reports/StoreReportDocument.h"

#include "PdfInfo.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace hof;

class TestPrintProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void printedFilesCarryTheReportsProperties_data();
    void printedFilesCarryTheReportsProperties();

private:
    // Created once in initTestCase and kept for every row.
    test::TestInstall *m_install = nullptr;
};

void TestPrintProperties::initTestCase()
{
    m_install = new test::TestInstall;
}

void TestPrintProperties::cleanup()
{
    // Runs after every row. The dialog hook and the PDF override are process-wide, so a row that
    // set one would otherwise steer the next row's print into a temporary directory that no longer
    // exists.
    ReportPrinter::setPrinterDialog({});
    qunsetenv("HOF_PRINT_TO_PDF");
}

void TestPrintProperties::printedFilesCarryTheReportsProperties_data()
{
    // The column how picks the path: "print" clicks cmdPrint, "page" clicks cmdPrintPage, and
    // "dialog" goes through cmdSetupPrinter_Click. The rows expect subject to be "HOF0318 " plus
    // dateLine without its label, so "盤點日期：2026/12/11" gives "HOF0318 2026/12/11".
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("dateLine");
    QTest::addColumn<QString>("subject");
    QTest::newRow("列印 to the PDF override")
        << QStringLiteral("print") << QStringLiteral("好吃餐飲股份有限公司")
        << QStringLiteral("盤點日期：2026/12/11") << QStringLiteral("HOF0318 2026/12/11");
    // The customer name holds parentheses and a backslash, which PDF literal strings treat
    // specially, so Author must still come back unchanged.
    QTest::newRow("列印本頁 to the PDF override")
        << QStringLiteral("page") << QStringLiteral("Café (O'Neil) \\ 分店")
        << QStringLiteral("日期：2026/12/01-2026/12/11") << QStringLiteral("HOF0318 2026/12/01-2026/12/11");
    // The dates are passed on as text, so the year form in dateLine reaches the subject untouched.
    QTest::newRow("指定印表機, print to a file")
        << QStringLiteral("dialog") << QStringLiteral("好吃餐飲")
        << QStringLiteral("日期：115/12/01-115/12/11") << QStringLiteral("HOF0318 115/12/01-115/12/11");
}

void TestPrintProperties::printedFilesCarryTheReportsProperties()
{
    QFETCH(QString, how);
    QFETCH(QString, customer);
    QFETCH(QString, dateLine);
    QFETCH(QString, subject);
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    // The preview is filled as below, then showPreview displays it. Both print paths print what
    // the preview holds.
    PreparedReport &report = w->preview();
    // As a store report's builder makes it in the window.
    StoreReportDocument::begin(report, Letterhead{customer, QString()}, QStringLiteral("S01,S02"), dateLine);
    report.document().paragraph(QStringLiteral("滷肉飯 35"));
    report.document().endDoc();
    w->showPreview();

    // The directory and the PDF in it are removed when dir goes out of scope, so the file is read
    // before the function returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("印出.pdf"));
    if (how == QLatin1String("dialog")) {
        // Stands in for the printer dialog: it turns the printer into a PDF writer on the
        // temporary path and returns true as if the user accepted. The page count and parent
        // arguments are ignored.
        ReportPrinter::setPrinterDialog([&pdf](QPrinter &printer, int, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        w->cmdSetupPrinter_Click();
    } else {
        // Must be set before the click. encodeName converts the non-ASCII file name to the local
        // 8-bit form.
        qputenv("HOF_PRINT_TO_PDF", QFile::encodeName(pdf));
        QTest::mouseClick(how == QLatin1String("print") ? w->cmdPrint : w->cmdPrintPage, Qt::LeftButton);
    }
    w->hide();
    // On failure the text of the first shown message is printed. value(0) yields an empty entry
    // when the list is empty.
    QVERIFY2(ui.shown.isEmpty(), qPrintable(ui.shown.value(0).text));

    QString error;
    const QMap<QString, QString> info = test::PdfInfo::read(pdf, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The title comes from the store report builder and is the same in every row.
    QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("分店進銷存日報表"));
    QCOMPARE(info.value(QStringLiteral("Author")), customer);
    QCOMPARE(info.value(QStringLiteral("Subject")), subject);
    QCOMPARE(info.value(QStringLiteral("Creator")), QStringLiteral("HOF0318 ") + ProgramVersion::text());
    // Only one paragraph is written, so exactly one page is expected.
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
}

QTEST_MAIN(TestPrintProperties)
#include "tst_printproperties.moc"
