// The preview window: toolbar, paging, display mode, printing through the
// PDF override, a missing printer, and the export buttons' dialogs.
//
// With HOF_FRMPRINT_SHOT=/path.png the window is also saved as a picture.

#include "foundation/Clock.h"
#include "foundation/GridModel.h"
#include "foundation/SettingsStore.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/PageView.h"
#include "output/ui/PreviewSettings.h"
#include "output/ui/ReportPrinter.h"
#include "output/ui/frmPrint.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include <functional>
#include <memory>
#include <optional>

using namespace hof;

namespace {

// A report of `rows` table rows, as a builder makes it.
void buildReport(PreparedReport &preview, int rows)
{
    // The header text is also what the export dialogs propose as a file name.
    preview.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    // ResetPage with a column count makes the CSV button show, and it also takes the window back
    // to page 1.
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    // These separators govern the table text below: '|' between cells and ';' at the end of a row.
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format = QStringLiteral("<1600|>600|>700;");
    const QString caption = QStringLiteral("項目名稱|上期|金額");
    // The caption goes in as the row's text with no header. Each data row then passes the caption
    // as its header, with a background colour only on the caption.
    doc.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    // Rows are numbered from 1 with an amount of i*35; row 3, for example, is "滷肉飯3|3|105;".
    for (int i = 1; i <= rows; ++i)
        doc.addTable(format, caption, QStringLiteral("滷肉飯%1|%1|%2;").arg(i).arg(i * 35),
                     vbColor(0x0000FFFF), QColor(), true);
    doc.endDoc();
}

// What the toolbar says of the page shown: "第", the page field, and the
// label after it.
QString pageText(const frmPrint *w)
{
    // With lblPage holding "頁 / 共 5 頁", page 1 reads "第 1 頁 / 共 5 頁".
    return QStringLiteral("第 ") + w->txtPage->text() + QLatin1Char(' ') + w->lblPage->text();
}

// Rows that give exactly `pages` pages.
int rowsForPages(int pages)
{
    // The same probe report is built again on each pass, and its page count is read afterwards.
    PreparedReport probe;
    int rows = 10;
    // Grows ten rows at a time until the report reaches at least `pages` pages.
    for (;; rows += 10) {
        buildReport(probe, rows);
        if (probe.document().pageCount() >= pages)
            break;
    }
    // Then steps down one row at a time while rows - 1 still reaches `pages`. It stops at the
    // smallest count that does, for example the least rows that still give five pages.
    while (rows > 1) {
        buildReport(probe, rows - 1);
        if (probe.document().pageCount() < pages)
            break;
        --rows;
    }
    return rows;
}

int pdfPages(const QString &path)
{
    QProcess p;
    // Runs pdfinfo from the PATH. The result is -1 when no "Pages:" line comes back, for example
    // if the tool is not installed.
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString &path)
{
    QProcess p;
    // -layout keeps the columns where they stand on the page, and "-" sends the text to standard
    // output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One turn of the mouse wheel over the page view (120 is one notch).
void wheel(PageView *view, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           std::optional<QPointF> at = std::nullopt)
{
    const QPointF pos = at.value_or(QPointF(view->viewport()->rect().center()));
    // The delta goes in the angle delta's y with no pixel delta. A positive value turns the wheel
    // up, away from the user, as Qt counts it.
    QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a real wheel event arrives.
    QApplication::sendEvent(view->viewport(), &event);
}

// Sets HOF_PRINT_TO_PDF for the scope.
struct PrintToPdf
{
    // While this object lives, printing is sent to the PDF named by the variable. The destructor
    // unsets it, so later tests print normally.
    explicit PrintToPdf(const QString &path) { qputenv("HOF_PRINT_TO_PDF", path.toLocal8Bit()); }
    ~PrintToPdf() { qunsetenv("HOF_PRINT_TO_PDF"); }
};

} // namespace

// Every test uses the one shared frmPrint, so each leaves it hidden, or in a state that the next
// test's own setup replaces.
class TestFrmPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void captionAndToolbar();
    void exportButtonsFollowResetPage();
    void builtInCsvExport();
    void paging();
    void onePageDocument();
    void bandClickTogglesDisplayMode();
    void printPageToPdf();
    void printAllToPdf();
    void setupPrinter();
    void missingPrinter();
    void exportDialogs();
    void exitAndEscHide();
    void closeReloads();
    void shownReportTakesThePlaceOfTheLast();
    void narrowWindowKeepsEveryControl_data();
    void narrowWindowKeepsEveryControl();
    void zoomSteps();
    void zoomKeepsTheReadersPlace();
    void fits_data();
    void fits();
    void userZoomIsRemembered();
    void wheelTurnsPages();
    void pagesPaintedOnDemand();
    void screenshot();

private:
    // Created once for the run. Its config names the program HOF0318, the same name the zoom
    // settings checks read.
    test::TestInstall *m_install = nullptr;
    // Holds the PDFs printed by the tests.
    QTemporaryDir m_dir;
    // The least row count that gives five pages, found once so that tests needing several pages
    // share it.
    int m_fivePageRows = 0;
};

void TestFrmPrint::initTestCase()
{
    m_install = new test::TestInstall;
    m_install->config.gsExeName = QStringLiteral("HOF0318");
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
    m_fivePageRows = rowsForPages(5);
}

void TestFrmPrint::init()
{
    // No zoom remembered from an earlier test.
    QFile::remove(SettingsStore::fileFor(QStringLiteral("HOF")));
    // Empty callables clear the dialog and export overrides that some tests install.
    ReportPrinter::setPrinterDialog({});
    frmPrint::setSaveFileDialog({});
    frmPrint::setExportHandlers({}, {});
}

void TestFrmPrint::captionAndToolbar()
{
    frmPrint *w = frmPrint::instance();
    QCOMPARE(frmPrint::instance(), w); // one window for the whole run
    QCOMPARE(w->windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(w->cmdSetupPrinter->text(), QStringLiteral("指定印表機"));
    QCOMPARE(w->cmdFirst->toolTip(), QStringLiteral("第一頁"));
    QCOMPARE(w->cmdPrevious->toolTip(), QStringLiteral("上一頁"));
    QCOMPARE(w->cmdNext->toolTip(), QStringLiteral("下一頁"));
    QCOMPARE(w->cmdLast->toolTip(), QStringLiteral("最後一頁"));
    QVERIFY(!w->cmdFirst->icon().isNull());
    QCOMPARE(w->cmdSaveXLS->text(), QStringLiteral("存檔XLS"));
    QCOMPARE(w->cmdSaveDoc->text(), QStringLiteral("存檔CSV"));
    QCOMPARE(w->cmdPrintPage->text(), QStringLiteral("列印本頁"));
    QCOMPARE(w->cmdPrint->text(), QStringLiteral("&P 列印"));
    QCOMPARE(w->cmdExit->text(), QStringLiteral("離開"));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    // The band is 600 twips high. At 1440 twips to the inch and 96 dpi that is 40 px.
    QCOMPARE(w->vsFrame->height(), qRound(600 * w->logicalDpiY() / 1440.0));

    // Only the second handler, the XLS writer, is given. This makes the XLS button show, while CSV
    // uses the built-in export.
    frmPrint::setExportHandlers({}, [](PreparedReport &, const QString &) {});
    buildReport(w->preview(), 5);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // showPreview maximises the window.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // Left to right in the order of the toolbar.
    const QList<QPushButton *> order = {w->cmdSetupPrinter, w->cmdFirst,    w->cmdPrevious, w->cmdNext,
                                        w->cmdLast,         w->cmdSaveXLS,  w->cmdSaveDoc,  w->cmdPrintPage,
                                        w->cmdPrint,        w->cmdExit,     w->cmdZoomOut,  w->cmdZoomIn,
                                        w->cmdFitWidth,     w->cmdWholePage};
    // In reading order: left to right, a row below when the band wraps.
    for (int i = 1; i < order.size(); ++i) {
        const QPoint before = order[i - 1]->mapTo(w, QPoint());
        const QPoint at = order[i]->mapTo(w, QPoint());
        // Each control must start to the right of the one before it on the same row, or on a lower
        // row. A failing control is named in the message.
        QVERIFY2(at.y() > before.y() || (at.y() == before.y() && at.x() > before.x()),
                 qPrintable(order[i]->objectName()));
    }
    // 80 % is the report's own starting zoom when nothing is remembered.
    QCOMPARE(w->vsp->zoom(), 80);
    QCOMPARE(w->lblZoom->text(), QStringLiteral("80 %"));
    QCOMPARE(w->cmdZoomOut->text(), QStringLiteral("縮小"));
    QCOMPARE(w->cmdZoomIn->text(), QStringLiteral("放大"));
    QCOMPARE(w->cmdFitWidth->text(), QStringLiteral("適合寬度"));
    QCOMPARE(w->cmdWholePage->text(), QStringLiteral("整頁"));
    w->hide();
}

void TestFrmPrint::exportButtonsFollowResetPage()
{
    frmPrint *w = frmPrint::instance();
    w->show();
    // ResetPage with no column count hides both export buttons.
    w->preview().ResetPage();
    QVERIFY(!w->cmdSaveXLS->isVisible());
    QVERIFY(!w->cmdSaveDoc->isVisible());
    // Without a workbook writer the XLS button stays hidden; CSV is built in.
    w->preview().ResetPage(20);
    QVERIFY(!w->cmdSaveXLS->isVisible());
    QVERIFY(w->cmdSaveDoc->isVisible());
    // The XLS button shows only after a writer is installed and ResetPage is called again, so
    // visibility is settled when ResetPage runs.
    frmPrint::setExportHandlers({}, [](PreparedReport &, const QString &) {});
    w->preview().ResetPage(20);
    QVERIFY(w->cmdSaveXLS->isVisible());
    QVERIFY(w->cmdSaveDoc->isVisible());
    frmPrint::setExportHandlers({}, {});
    w->preview().ResetPage(10);
    QVERIFY(w->cmdSaveDoc->isVisible());
    w->preview().ResetPage();
    QVERIFY(!w->cmdSaveDoc->isVisible());
    w->hide();
}

void TestFrmPrint::paging()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    const ReportDocument &doc = w->preview().document();
    QCOMPARE(doc.pageCount(), 5);
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(pageText(w), QStringLiteral("第 1 頁 / 共 5 頁"));
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 2);
    QCOMPARE(w->vsp->page(), 2);
    QTest::mouseClick(w->cmdLast, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 5);
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 5);
    QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 4);
    QCOMPARE(pageText(w), QStringLiteral("第 4 頁 / 共 5 頁"));
    // PageUp sent to the window turns back one page.
    QTest::keyClick(w, Qt::Key_PageUp);
    QCOMPARE(w->vsp->page(), 3);
    QTest::mouseClick(w->cmdFirst, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 1);
    QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
    QCOMPARE(w->vsp->page(), 1);
    // A new report starts on its first page: ResetPage takes the window
    // there at once, and the rebuilt document shows it.
    QTest::mouseClick(w->cmdLast, Qt::LeftButton);
    // ResetPage alone returns to page 1 at once. The old five-page document is still in place, so
    // the count stays 5.
    w->preview().ResetPage(20);
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(pageText(w), QStringLiteral("第 1 頁 / 共 5 頁"));
    QTest::mouseClick(w->cmdLast, Qt::LeftButton);
    // Rebuilding with three rows leaves one page, and the view is back on page 1.
    buildReport(w->preview(), 3);
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(pageText(w), QStringLiteral("第 1 頁 / 共 1 頁"));
    w->hide();
}

void TestFrmPrint::onePageDocument()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QCOMPARE(w->preview().document().pageCount(), 1);
    // The slots are called directly. On a one-page report they neither move nor report a message.
    w->cmdNext_Click();
    w->cmdPrevious_Click();
    QCOMPARE(w->vsp->page(), 1);
    QVERIFY(ui.shown.isEmpty());
    bool footer = false;
    // The page-1 text runs must include the footer "頁次:1/1".
    for (const auto &run : w->preview().document().textRuns(1))
        footer = footer || run.text == QStringLiteral("頁次:1/1");
    QVERIFY(footer);
    w->hide();
}

void TestFrmPrint::bandClickTogglesDisplayMode()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    // Mode 3 shows single pages and mode 0 shows facing pages. Each click on a free spot of the
    // band, 5 px from its right edge, switches between them.
    QCOMPARE(w->preview().displayMode(), 3);
    QVERIFY(!w->vsp->facingPages());
    const QPoint free(w->vsFrame->width() - 5, w->vsFrame->height() / 2);
    QTest::mouseClick(w->vsFrame, Qt::LeftButton, {}, free);
    QCOMPARE(w->preview().displayMode(), 0);
    QVERIFY(w->vsp->facingPages());
    QTest::mouseClick(w->vsFrame, Qt::LeftButton, {}, free);
    QCOMPARE(w->preview().displayMode(), 3);
    QVERIFY(!w->vsp->facingPages());
    // A click on a button is not a click on the band.
    QTest::mouseClick(w->cmdFirst, Qt::LeftButton);
    QCOMPARE(w->preview().displayMode(), 3);
    // ResetPage brings the display mode back on.
    w->preview().toggleDisplayMode();
    w->preview().ResetPage(20);
    QVERIFY(!w->vsp->facingPages());
    w->hide();
}

void TestFrmPrint::printPageToPdf()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    // Two steps from page 1 land on page 3, so the one-page PDF must carry "頁次:3/5" and not page
    // 2's footer.
    w->cmdNext_Click();
    w->cmdNext_Click();
    const QString out = m_dir.filePath(QStringLiteral("page3.pdf"));
    PrintToPdf to(out);
    QTest::mouseClick(w->cmdPrintPage, Qt::LeftButton);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(pdfPages(out), 1);
    const QString text = pdfText(out);
    HOF_VERIFY_CONTAINS(text, QStringLiteral("頁次:3/5"));
    HOF_VERIFY_LACKS(text, QStringLiteral("頁次:2/5"));
    HOF_VERIFY_CONTAINS(text, QStringLiteral("分店進銷存日報表"));
    w->hide();
}

void TestFrmPrint::printAllToPdf()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    const QString out = m_dir.filePath(QStringLiteral("all.pdf"));
    PrintToPdf to(out);
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(pdfPages(out), 5);
    // After printing, the button is enabled again and the cursor is back to an arrow.
    QVERIFY(w->cmdPrint->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    const QString text = pdfText(out);
    for (int i = 1; i <= 5; ++i)
        HOF_VERIFY_CONTAINS(text, QStringLiteral("頁次:%1/5").arg(i));
    w->hide();
}

void TestFrmPrint::setupPrinter()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    const QString out = m_dir.filePath(QStringLiteral("dialog.pdf"));
    PrintToPdf to(out);
    int dialogs = 0;
    bool confirm = false;
    // The fake dialog counts its calls. When confirming, it asks for pages 2 to min(3, pageCount),
    // which is 2 to 3 of five, so two pages are printed.
    ReportPrinter::setPrinterDialog([&](QPrinter &printer, int pageCount, QWidget *) {
        ++dialogs;
        if (confirm) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, std::min(3, pageCount));
        }
        return confirm;
    });

    // No pages: no dialog, nothing printed.
    w->preview().document().clear();
    QCOMPARE(w->preview().document().pageCount(), 0);
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 0);

    buildReport(w->preview(), m_fivePageRows);
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 1);
    // A cancelled dialog prints nothing, so no PDF is written.
    QVERIFY(!QFile::exists(out)); // cancelled
    confirm = true;
    w->cmdSetupPrinter_Click();
    QCOMPARE(dialogs, 2);
    QCOMPARE(pdfPages(out), 2);
    const QString text = pdfText(out);
    HOF_VERIFY_CONTAINS(text, QStringLiteral("頁次:2/5"));
    HOF_VERIFY_CONTAINS(text, QStringLiteral("頁次:3/5"));
    QVERIFY(ui.shown.isEmpty());
}

void TestFrmPrint::missingPrinter()
{
    // Runs only where no printer is installed, since it checks the error shown for a missing one.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer");
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    w->cmdLast_Click();

    // No PrintToPdf object is in scope here, so printing goes to the system printer.
    QTest::mouseClick(w->cmdPrintPage, Qt::LeftButton);
    QCOMPARE(ui.shown.size(), 1);
    // The message names the handler and then the error code 482, with its lines split by CRLF.
    QVERIFY(ui.shown[0].text.startsWith(
        QStringLiteral("處理程序: (cmdPrintPage_Click)\r\n執行錯誤, 代碼: 482\r\n")));
    QCOMPARE(ui.shown[0].icon, MsgIcon::Exclamation);

    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QCOMPARE(ui.shown.size(), 2);
    QVERIFY(ui.shown[1].text.startsWith(QStringLiteral("處理程序: (cmdPrint_Click)\r\n")));
    // Even after a failed print, the button is enabled again and the cursor restored.
    QVERIFY(w->cmdPrint->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // Nothing else changed: same document, same page.
    QCOMPARE(w->preview().document().pageCount(), 5);
    QCOMPARE(w->vsp->page(), 5);
    QVERIFY(w->isVisible());
    w->hide();
}

void TestFrmPrint::builtInCsvExport()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    PreparedReport &p = w->preview();
    // ResetPage(3) makes each exported CSV line exactly three cells wide.
    p.ResetPage(3);
    p.AddFGLine(QStringLiteral("標題"));
    p.AddFGLine(QString());
    p.document().setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    // The separators are set before this line so that '|' splits it into four cells; the fourth,
    // "dropped", falls beyond the three columns.
    p.AddFGLine(QStringLiteral("a,b|\"q\"|c|dropped;"));
    QTemporaryDir dir;
    QString answer = dir.filePath(QStringLiteral("out.csv"));
    // The fake dialog reads answer by reference, so changing answer later changes what the next
    // save returns.
    frmPrint::setSaveFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return answer; });

    w->cmdSaveDoc_Click();
    // The locale's UTF-8, marked for the spreadsheet programs.
    QCOMPARE(test::TestInstall::readFile(answer),
             "\xEF\xBB\xBF" + QStringLiteral("標題,,\r\n,,\r\n\"a,b\",\"\"\"q\"\"\",c\r\n").toUtf8());
    QVERIFY(ui.shown.isEmpty());

    // A folder that does not exist: reported with the button's label, nothing written.
    answer = dir.filePath(QStringLiteral("missing/out.csv"));
    w->cmdSaveDoc_Click();
    QCOMPARE(ui.shown.size(), 1);
    QVERIFY(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (frmPrint_cmdSaveDoc_Click)")));
    frmPrint::setSaveFileDialog({});
}

void TestFrmPrint::exportDialogs()
{
    test::RecordingUi ui;
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    QStringList proposed, filters;
    QString answer;
    // Records the proposed name and filter of each call. An empty answer stands for Cancel.
    frmPrint::setSaveFileDialog([&](QWidget *, const QString &, const QString &name, const QString &filter) {
        proposed << name;
        filters << filter;
        return answer;
    });
    QStringList csvFiles, xlsFiles, signalled;
    // The first handler is for CSV and the second for XLS. Each prefixes fvHeader to show which
    // report it was handed.
    frmPrint::setExportHandlers([&](PreparedReport &p, const QString &f) { csvFiles << p.fvHeader + f; },
                                [&](PreparedReport &p, const QString &f) { xlsFiles << p.fvHeader + f; });
    // Besides the handlers, each save also emits a signal carrying the chosen path.
    QMetaObject::Connection c1 = connect(w, &frmPrint::saveCsvRequested, this,
                                         [&](const QString &f) { signalled << QStringLiteral("csv:") + f; });
    QMetaObject::Connection c2 = connect(w, &frmPrint::saveXlsRequested, this,
                                         [&](const QString &f) { signalled << QStringLiteral("xls:") + f; });

    // answer is still empty, so this save is cancelled: no handler runs and no signal is emitted.
    w->cmdSaveDoc_Click(); // cancelled
    QVERIFY(csvFiles.isEmpty());
    QVERIFY(signalled.isEmpty());
    answer = QStringLiteral("/tmp/out.csv");
    w->cmdSaveDoc_Click();
    answer = QStringLiteral("/tmp/out.xls");
    w->cmdSaveXLS_Click();
    QCOMPARE(csvFiles, QStringList{QStringLiteral("分店進銷存日報表/tmp/out.csv")});
    QCOMPARE(xlsFiles, QStringList{QStringLiteral("分店進銷存日報表/tmp/out.xls")});
    QCOMPARE(signalled,
             (QStringList{QStringLiteral("csv:/tmp/out.csv"), QStringLiteral("xls:/tmp/out.xls")}));
    // filters[0] comes from the cancelled CSV call and filters[2] from the XLS call. The proposed
    // name is the report's header.
    QCOMPARE(QFileInfo(proposed.value(0)).fileName(), QStringLiteral("分店進銷存日報表"));
    QVERIFY(filters.value(0).startsWith(QStringLiteral("csv檔案(*.csv)")));
    QCOMPARE(filters.value(2), QStringLiteral("xls檔案(*.xls);;xlsx檔案(*.xlsx);;所有檔案 (*)"));
    HOF_VERIFY_CONTAINS(filters.value(2), QStringLiteral("所有檔案"));

    // With the header empty, the proposed name is HOF0318 followed by "報表輸出". HOF0318 is both the
    // report's fvProgID and the install's program name.
    w->preview().fvHeader.clear();
    w->cmdSaveDoc_Click();
    QCOMPARE(QFileInfo(proposed.last()).fileName(), QStringLiteral("HOF0318報表輸出"));
    disconnect(c1);
    disconnect(c2);
    QVERIFY(ui.shown.isEmpty());
}

void TestFrmPrint::exitAndEscHide()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QVERIFY(w->isVisible());
    // Exit only hides the window: the instance and its document stay.
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(frmPrint::instance(), w);
    QCOMPARE(w->preview().document().pageCount(), 1); // the document stays
    w->showPreview();
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestFrmPrint::closeReloads()
{
    frmPrint *w = frmPrint::instance();
    w->showPreview();
    w->setWindowTitle(QStringLiteral("x"));
    w->vsp->setZoom(150);
    // Unlike Exit, closing discards the changed title and zoom; the next instance() shows the
    // defaults again.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    frmPrint *again = frmPrint::instance();
    QCOMPARE(again->windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(again->vsp->zoom(), 80);
}

// A report built elsewhere (the window's builders) is handed over whole:
// the window shows it from its first page, its export buttons follow it, and
// the report it showed before is gone. Out of sight, hideShown takes the
// window away; it never makes one.
void TestFrmPrint::shownReportTakesThePlaceOfTheLast()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), rowsForPages(3));
    w->showPreview();
    w->cmdLast_Click();
    QCOMPARE(w->vsp->page(), 3);
    // PreparedReport is tracked by a QPointer, so the test can see the old report destroyed when a
    // new one is handed over.
    QPointer<PreparedReport> earlier = &w->preview();
    // A new run hides the window and lets go of the pages it held.
    frmPrint::hideShown();
    frmPrint::dropShown();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->preview().document().pageCount(), 0);
    QCOMPARE(w->preview().fgList().rows(), 0);

    auto report = std::make_unique<PreparedReport>();
    report->document().setPageSize(frmPrint::reportPaper());
    // ResetPage with no column count gives no export list, so the CSV button is hidden for this
    // report.
    report->ResetPage(); // no export list
    report->document().startDoc();
    report->document().paragraph(QStringLiteral("第二份報表"));
    report->document().endDoc();
    PreparedReport *handed = report.get();
    // The window takes ownership of the report and destroys the one it held before.
    w->showReport(std::move(report));
    QCOMPARE(&w->preview(), handed);
    QVERIFY(earlier.isNull());
    QVERIFY(w->isVisible());
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(w->preview().document().pageCount(), 1);
    QVERIFY(!w->cmdSaveDoc->isVisible());

    frmPrint::hideShown();
    QVERIFY(!w->isVisible());
    // A second hideShown on a hidden window does nothing harmful, and the same instance remains.
    frmPrint::hideShown();
    QCOMPARE(frmPrint::instance(), w);
}

void TestFrmPrint::zoomSteps()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    PageView *v = w->vsp;
    QCOMPARE(v->zoom(), 80);
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int zoom;
    };
    // The steps run in order, each starting from the zoom the last one left. The rungs seen are
    // 75, 80, 90, 100 and 110, one rung per notch or key press.
    const QList<Step> steps = {
        {"ctrl+wheel up", [&] { wheel(v, 120, Qt::ControlModifier); }, 90},
        {"ctrl+wheel down", [&] { wheel(v, -120, Qt::ControlModifier); }, 80},
        {"ctrl+wheel down again", [&] { wheel(v, -120, Qt::ControlModifier); }, 75},
        // A touchpad's small steps count once a notch's worth has gathered.
        {"two small steps",
         [&] {
             // 40 + 40 = 80 is less than a 120 notch, so the zoom stays at 75. The third step
             // brings the total to 120 and moves it up one rung to 80.
             wheel(v, 40, Qt::ControlModifier);
             wheel(v, 40, Qt::ControlModifier);
         },
         75},
        {"the third small step", [&] { wheel(v, 40, Qt::ControlModifier); }, 80},
        {"ctrl++", [&] { QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier); }, 90},
        {"ctrl+= (+ without shift)", [&] { QTest::keyClick(v, Qt::Key_Equal, Qt::ControlModifier); }, 100},
        {"ctrl+-", [&] { QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier); }, 90},
        // The keys work from any control of the window, not only the page.
        {"ctrl+1 on a toolbar button", [&] { QTest::keyClick(w->cmdPrint, Qt::Key_1, Qt::ControlModifier); },
         100},
        {"放大 button", [&] { QTest::mouseClick(w->cmdZoomIn, Qt::LeftButton); }, 110},
        {"縮小 button", [&] { QTest::mouseClick(w->cmdZoomOut, Qt::LeftButton); }, 100},
    };
    for (const Step &step : steps) {
        step.act();
        QVERIFY2(v->zoom() == step.zoom,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step.what)).arg(v->zoom())));
        QCOMPARE(w->lblZoom->text(), QStringLiteral("%1 %").arg(step.zoom));
    }
    // 100 % is the page's real size on this screen.
    QVERIFY(qAbs(v->scale() * 1440.0 - v->realDpi()) < 1e-9);
    // The ladder ends at 10 % and 500 %.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(v, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(v->zoom(), 10);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(v, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(v->zoom(), 500);
    // A plain wheel does not zoom.
    wheel(v, -120);
    QCOMPARE(v->zoom(), 500);
    w->hide();
}

// Share of the content's height at a viewport row, as the page view places
// its pages (centred when smaller than the window, scrolled otherwise).
double contentShareAt(const PageView *v, double y)
{
    // The content height is the scroll maximum plus the viewport height, and the share is (y +
    // scroll value) / content height.
    const double content = v->verticalScrollBar()->maximum() + v->viewport()->height();
    return (y + v->verticalScrollBar()->value()) / content;
}

void TestFrmPrint::zoomKeepsTheReadersPlace()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Wide and low, so that fitting the width makes the page taller than the window.
    w->resize(1400, 520);
    QCoreApplication::processEvents();
    PageView *v = w->vsp;
    QScrollBar *bar = v->verticalScrollBar();

    // At the top of the page, the heading stays in view through every
    // zoom by button and fit.
    v->setZoom(50);
    bar->setValue(0);
    const QList<std::pair<const char *, QPushButton *>> buttons{{"適合寬度", w->cmdFitWidth},
                                                                {"放大", w->cmdZoomIn},
                                                                {"放大 again", w->cmdZoomIn},
                                                                {"縮小", w->cmdZoomOut},
                                                                {"整頁", w->cmdWholePage}};
    for (const auto &[what, button] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(bar->value() == 0,
                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(bar->value())));
    }

    // Further down, the line at the top of the window stays there.
    v->setZoom(100);
    bar->setValue(bar->maximum() / 2);
    const double top = contentShareAt(v, 0);
    QTest::mouseClick(w->cmdZoomIn, Qt::LeftButton);
    // Multiplying the share difference by the content height turns it back into pixels, with 2 px
    // allowed.
    QVERIFY2(qAbs(contentShareAt(v, 0) - top) * (bar->maximum() + v->viewport()->height()) <= 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(top).arg(contentShareAt(v, 0))));

    // Ctrl+wheel keeps the point under the mouse.
    const QPointF mouse(v->viewport()->width() * 0.25, v->viewport()->height() * 0.8);
    const double under = contentShareAt(v, mouse.y());
    // Ctrl+wheel at the mouse point must keep the same content under the cursor.
    wheel(v, 120, Qt::ControlModifier, mouse);
    QVERIFY2(qAbs(contentShareAt(v, mouse.y()) - under) * (bar->maximum() + v->viewport()->height()) <= 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(under).arg(contentShareAt(v, mouse.y()))));
    w->hide();
}

void TestFrmPrint::fits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("facing");
    QTest::newRow("wide window") << QSize(1200, 500) << false;
    QTest::newRow("tall window") << QSize(500, 900) << false;
    QTest::newRow("two facing pages") << QSize(1200, 700) << true;
}

void TestFrmPrint::fits()
{
    QFETCH(QSize, size);
    QFETCH(bool, facing);
    PreparedReport preview;
    buildReport(preview, m_fivePageRows);
    // A PageView standing alone, outside the window, so its viewport size follows only the sizes
    // set here.
    PageView view;
    view.setDocument(&preview.document());
    view.setFacingPages(facing);
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const ReportDocument &doc = preview.document();
    const int pages = facing ? 2 : 1;
    // The formulas below assume 16 px between and around pages: width = pages * pageWidth * scale
    // + (pages + 1) * gap.
    const int gap = 16;

    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view.fit(), PageView::Fit::WholePage);
    // The whole page is seen, touching the window's width or height.
    const QSize full = view.maximumViewportSize();
    const double w = pages * doc.pageWidth() * view.scale() + (pages + 1) * gap;
    const double h = doc.pageHeight() * view.scale() + 2 * gap;
    QVERIFY(w <= full.width() + 0.5 && h <= full.height() + 0.5);
    QVERIFY(qAbs(w - full.width()) < 1 || qAbs(h - full.height()) < 1);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

    QTest::keyClick(&view, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(view.fit(), PageView::Fit::Width);
    // The pages fill the width beside the vertical scroll bar, when there is one.
    const double fitted = pages * doc.pageWidth() * view.scale() + (pages + 1) * gap;
    // The fitted width is compared with the viewport width, which narrows when a vertical scroll
    // bar appears.
    QVERIFY2(qAbs(fitted - view.viewport()->width()) < 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(fitted).arg(view.viewport()->width())));
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    // The fit follows the window.
    const int before = view.zoom();
    view.resize(size.width() + 200, size.height());
    // QTRY waits for the resize to reach the view and for the width fit to be worked out again.
    QTRY_VERIFY(view.zoom() > before);
}

void TestFrmPrint::userZoomIsRemembered()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 3);
    w->showPreview();
    QCOMPARE(PreviewSettings(QStringLiteral("HOF0318")).zoom(), QString());
    QTest::mouseClick(w->cmdFitWidth, Qt::LeftButton);
    // Each zoom choice is saved as it is made: "fit-width", "whole-page", or a percentage.
    QCOMPARE(PreviewSettings(QStringLiteral("HOF0318")).zoom(), QStringLiteral("fit-width"));
    // The next report opens as the user left the last one, not at the
    // report's own 80 %.
    buildReport(w->preview(), 3);
    QCOMPARE(w->vsp->fit(), PageView::Fit::Width);
    QTest::mouseClick(w->cmdWholePage, Qt::LeftButton);
    QCOMPARE(PreviewSettings(QStringLiteral("HOF0318")).zoom(), QStringLiteral("whole-page"));
    // Ctrl+1 goes to 100 % and Ctrl++ one rung up to 110, which is saved as "110".
    QTest::keyClick(w->vsp, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(w->vsp, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(PreviewSettings(QStringLiteral("HOF0318")).zoom(), QStringLiteral("110"));
    // It is kept per user, in the settings store.
    QCOMPARE(SettingsStore::GetSetting(QStringLiteral("HOF"), QStringLiteral("HOF0318"),
                                       QStringLiteral("PreviewZoom")),
             QStringLiteral("110"));
    buildReport(w->preview(), 3);
    QCOMPARE(w->vsp->zoom(), 110);
    // A value the view cannot use gives the report's own zoom.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("9999"), QStringLiteral("0")}) {
        PreviewSettings(QStringLiteral("HOF0318")).saveZoom(bad);
        buildReport(w->preview(), 3);
        QCOMPARE(w->vsp->zoom(), 80);
        QCOMPARE(w->vsp->fit(), PageView::Fit::None);
    }
    w->hide();
}

void TestFrmPrint::wheelTurnsPages()
{
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), m_fivePageRows);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    PageView *v = w->vsp;
    // At 100 % the page is taller than the viewport, so there is room to scroll within it.
    QTest::keyClick(v, Qt::Key_1, Qt::ControlModifier);
    QScrollBar *bar = v->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(w->vsp->page(), 1);

    // Down to the foot of page 1: the page does not change on the way.
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        wheel(v, -120);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(w->vsp->page(), 1);
    // Half a notch past the end is not yet a turn; a whole one is.
    wheel(v, -60);
    QCOMPARE(w->vsp->page(), 1);
    wheel(v, -60);
    QCOMPARE(w->vsp->page(), 2);
    QCOMPARE(v->page(), 2);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(pageText(w), QStringLiteral("第 2 頁 / 共 5 頁"));
    // Up past the top of page 2: page 1, entered at its foot.
    wheel(v, 120);
    QCOMPARE(w->vsp->page(), 1);
    QCOMPARE(bar->value(), bar->maximum());
    // Scrolling within the page after a turn needs no extra notch.
    wheel(v, 120);
    QVERIFY(bar->value() < bar->maximum());
    QCOMPARE(w->vsp->page(), 1);

    // Nothing before the first page or after the last.
    w->cmdFirst_Click();
    for (int i = 0; i < 5; ++i)
        wheel(v, 120);
    QCOMPARE(w->vsp->page(), 1);
    w->cmdLast_Click();
    // Scrolling to the bottom puts the view where a further notch would try to turn past the last
    // page.
    v->scrollToBottom();
    for (int i = 0; i < 5; ++i)
        wheel(v, -120);
    QCOMPARE(w->vsp->page(), 5);
    QCOMPARE(pageText(w), QStringLiteral("第 5 頁 / 共 5 頁"));

    // A whole page in the window: each notch turns a page.
    QTest::mouseClick(w->cmdWholePage, Qt::LeftButton);
    w->cmdFirst_Click();
    wheel(v, -120);
    wheel(v, -120);
    QCOMPARE(w->vsp->page(), 3);
    w->hide();
}

void TestFrmPrint::pagesPaintedOnDemand()
{
    // A long report: opening it and paging through it paints only the pages
    // shown.
    frmPrint *w = frmPrint::instance();
    // Sixty times the five-page row count is checked below to give at least 200 pages.
    buildReport(w->preview(), m_fivePageRows * 60);
    const int pages = w->preview().document().pageCount();
    QVERIFY2(pages >= 200, qPrintable(QString::number(pages)));
    // The counter is compared with its value before, allowing at most 2 pages painted on opening
    // and 3 after jumping to the last page.
    const int before = w->vsp->pagesPainted();
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    QVERIFY(w->vsp->pagesPainted() - before <= 2);
    w->cmdLast_Click();
    // repaint() paints at once, so the count includes the last page.
    w->vsp->repaint();
    QVERIFY(w->vsp->pagesPainted() - before <= 3);
    QCOMPARE(pageText(w), QStringLiteral("第 %1 頁 / 共 %1 頁").arg(pages));
    w->hide();
}

void TestFrmPrint::narrowWindowKeepsEveryControl_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneRow");
    QTest::newRow("wide screen") << 1920 << true;
    QTest::newRow("1366 laptop") << 1366 << false;
    QTest::newRow("1024 screen") << 1024 << false;
    QTest::newRow("800 screen") << 800 << false;
}

// The band wraps its groups of controls rather than widen the window past
// the screen: every control stays inside the window, none covers another,
// and the pages keep the rest of the height.
void TestFrmPrint::narrowWindowKeepsEveryControl()
{
    QFETCH(int, width);
    QFETCH(bool, oneRow);
    frmPrint *w = frmPrint::instance();
    // Both handlers are set, so the XLS button is in the band too.
    frmPrint::setExportHandlers([](PreparedReport &, const QString &) {},
                                [](PreparedReport &, const QString &) {});
    buildReport(w->preview(), 5);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window is shown normal rather than maximised, so that resize can set its width.
    w->showNormal();
    QVERIFY2(w->minimumSizeHint().width() <= width,
             qPrintable(QStringLiteral("needs %1 px").arg(w->minimumSizeHint().width())));
    w->resize(width, 700);
    // QTRY waits until the window has taken the new width.
    QTRY_COMPARE(w->width(), width);
    QCoreApplication::sendPostedEvents();
    QVERIFY(w->cmdSaveXLS->isVisible());

    const QList<QWidget *> controls = {w->cmdSetupPrinter, w->cmdFirst,    w->cmdPrevious,  w->cmdNext,
                                       w->cmdLast,         w->cmdSaveXLS,  w->cmdSaveDoc,   w->cmdPrintPage,
                                       w->cmdPrint,        w->cmdExit,     w->cmdZoomOut,   w->lblZoom,
                                       w->cmdZoomIn,       w->cmdFitWidth, w->cmdWholePage, w->txtPage,
                                       w->lblPage,         w->cmdFind,     w->cmdSections};
    QList<QRect> places;
    for (QWidget *control : controls) {
        // Each control's rectangle, in band coordinates, must lie inside the band and overlap none
        // of the controls placed before it.
        const QRect place(control->mapTo(w->vsFrame, QPoint()), control->size());
        QVERIFY2(w->vsFrame->rect().contains(place),
                 qPrintable(control->objectName() + QStringLiteral(" lies outside the band")));
        for (const QRect &other : places)
            QVERIFY2(!other.intersects(place), qPrintable(control->objectName()));
        places.append(place);
    }
    const QRect band(w->vsFrame->mapTo(w, QPoint()), w->vsFrame->size());
    QVERIFY(w->rect().contains(band));
    // The page view starts at or below the band's bottom edge.
    QVERIFY(w->vsp->mapTo(w, QPoint()).y() >= band.bottom());
    // One row: every control's middle on the line of the first one's.
    auto middle = [w](QWidget *c) { return c->mapTo(w, QPoint(0, c->height() / 2)).y(); };
    const bool sameRow = std::all_of(controls.begin(), controls.end(), [&](QWidget *c) {
        // Controls count as one row when their vertical middles are within 1 px of the first
        // button's.
        return std::abs(middle(c) - middle(w->cmdSetupPrinter)) <= 1;
    });
    QCOMPARE(sameRow, oneRow);
    // On a single row the band keeps its 600-twip height.
    if (oneRow)
        QCOMPARE(w->vsFrame->height(), qRound(600 * w->logicalDpiY() / 1440.0));
    w->hide();
}

void TestFrmPrint::screenshot()
{
    const QString path = qEnvironmentVariable("HOF_FRMPRINT_SHOT");
    if (path.isEmpty())
        QSKIP("HOF_FRMPRINT_SHOT not set");
    frmPrint *w = frmPrint::instance();
    buildReport(w->preview(), 200);
    w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The waits give the view time to paint before each grab.
    QTest::qWait(200);
    QVERIFY(w->grab().save(path));
    w->preview().toggleDisplayMode();
    QTest::qWait(100);
    QString facing = path;
    // A path of "shot.png" becomes "shot-facing.png" for the facing-pages picture.
    facing.replace(QStringLiteral(".png"), QStringLiteral("-facing.png"));
    QVERIFY(w->grab().save(facing));
    w->preview().toggleDisplayMode();
    // Zoomed: the page at its real size, then the page's width.
    QString zoomed = path;
    zoomed.replace(QStringLiteral(".png"), QStringLiteral("-100.png"));
    // Ctrl+1 shows the page at its real size for the "-100" picture.
    QTest::keyClick(w->vsp, Qt::Key_1, Qt::ControlModifier);
    QTest::qWait(100);
    QVERIFY(w->grab().save(zoomed));
    zoomed = path;
    zoomed.replace(QStringLiteral(".png"), QStringLiteral("-fitwidth.png"));
    QTest::mouseClick(w->cmdFitWidth, Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(w->grab().save(zoomed));
}

QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
