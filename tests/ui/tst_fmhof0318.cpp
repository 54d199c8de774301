/*
 * Tests the fmHOF0318 report window with Qt Test against two SQLite files: a small hand-written
 * lists database and a generated demo chain. init gives each test a fresh install, session, fixed
 * clock and the lists file, and cleanup closes the chain and resets those members. loadWindow is
 * the usual way in: it takes the open chain's dialect, builds the window on it and runs Form_Load.
 * Tests then drive the window with mouse and key events, and check what it shows, what it writes
 * to SettingsStore and what it asks through a RecordingUi. The two probe classes sample the window
 * from processEvents while a report is being built.
 */
#include "database/DbConnection.h"
#include "database/DbSetup.h"
#include "database/Dialect.h"
#include "demo/DemoChain.h"
#include "foundation/Clock.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/SettingsStore.h"
#include "foundation/Twips.h"
#include "foundation/ui/GridView.h"
#include "foundation/ui/StatusPanel.h"
#include "output/ui/frmPrint.h"
#include "reports/ui/fmHOF0318.h"

#include "ContainsCheck.h"
#include "RecordingUi.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace hof;
using namespace hof::test;

namespace {

// The application and section under which the window's choices are read back from SettingsStore;
// they must match the names the window writes under.
const QString kSettingsApp = QStringLiteral("HOF");
const QString kSection = QStringLiteral("HOF0318");

// Builds an ADO-style connection string that names SQLite as the provider and the given file as
// the data source.
QString sqliteConnectionString(const QString &file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

// Opens the shared connection on the file. Callers wrap it in QVERIFY, so a failed ConnectADO
// stops the test.
bool openChain(DbConnection &chain, const QString &file)
{
    return ConnectADO(sqliteConnectionString(file), chain);
}

void createEmptyFile(const QString &path)
{
    QFile f(path);
    // Opening for writing creates the file, or truncates an existing one to zero bytes.
    f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
}

// Reads one column over the data rows only, starting below the fixed rows. A grid holding only its
// heading row gives an empty list.
QStringList column(const GridModel *grid, int col)
{
    QStringList cells;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r)
        cells << grid->text(r, col);
    return cells;
}

// Reads row 0 across every column, which these grids use as their heading row.
QStringList headings(const GridModel *grid)
{
    QStringList cells;
    for (int c = 0; c < grid->cols(); ++c)
        cells << grid->text(0, c);
    return cells;
}

// Records whether the report buttons were enabled each time the build let
// window events run.
class ProbeUi : public RecordingUi
{
public:
    // Set only around the click that builds a report. While it is null nothing is recorded, so
    // events during load are not sampled.
    fmHOF0318 *window = nullptr;
    QList<bool> anyButtonEnabled;

    // Each call lets the base class run first, then appends one entry that is true if at least one
    // report button is enabled. The tests expect every entry to be false.
    void processEvents() override
    {
        RecordingUi::processEvents();
        if (!window)
            return;
        bool any = false;
        for (QPushButton *b : window->reportButtons())
            any = any || b->isEnabled();
        anyButtonEnabled.append(any);
    }
};

// What the material usage analysis leaves reachable while it builds: the
// window's own pointer and whether a preview from an earlier report can
// still be used.
class MaterialProbeUi : public RecordingUi
{
public:
    // Both pointers are set together around the material usage click and cleared after it. Each
    // processEvents call then appends one entry to each list.
    fmHOF0318 *window = nullptr;
    QWidget *preview = nullptr;
    QList<Qt::CursorShape> windowCursor;
    QList<bool> previewVisible;

    void processEvents() override
    {
        RecordingUi::processEvents();
        if (window)
            windowCursor.append(window->cursor().shape());
        if (preview)
            previewVisible.append(preview->isVisible());
    }
};

} // namespace

// Qt Test runs the private slots as test functions, calling init before each one and cleanup after
// it. Each _data slot supplies the rows for the slot of the same name.
class tst_fmHOF0318 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutInTwips();
    void looks();

    void loadFillsTheWindow();
    void storesOfZoneXXXAndEmptyIdsLeftOut();
    void grossProfitButton_data();
    void grossProfitButton();

    void firstRunDefaults();
    void choicesSurviveARestart();
    void savedODRate_data();
    void savedODRate();

    void materialUsageWaitCursorAndEarlierPreview();
    void materialDateValidation_data();
    void materialDateValidation();
    void invalidDateStillLetsTheUserLeave();
    void storeDatesAreFreeText();
    void enterIsSwallowed();

    void calendarOnDoubleClick_data();
    void calendarOnDoubleClick();

    void exitQuestion_data();
    void exitQuestion();
    void closeWithoutQuestionWhenExitDisabled();

    void statusClearedByTabAndClick();

    void reportRequestFromControls();
    void reportButtonsBlockedDuringBuild_data();
    void reportButtonsBlockedDuringBuild();
    void aReportReleasesTheOtherWorkGrid();

private:
    // Loads a window on whichever file m_chain has open at the time of the call.
    std::unique_ptr<fmHOF0318> loadWindow();
    void setCustApp(const QVariant &value);
    void focusQryDate(fmHOF0318 *w, QLineEdit *field);

    // Holds both database files for the whole run. QTemporaryDir removes the directory when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_listsDb;
    QString m_chainDb;
    std::unique_ptr<TestInstall> m_install;
    Session m_session;
    // One connection, reused by every test. init reopens it on the lists file, and the report
    // tests close it and reopen it on the generated chain.
    DbConnection m_chain{QStringLiteral("gCnn")};
    Dialect m_dialect;
    HeadOfficeSettings m_settings;
    // What the window works on, as the program hands it over.
    ChainContext chain()
    {
        // Built anew from the current members on each call, so changes a test makes before
        // loading, such as to the calendar code, reach the window.
        return ChainContext{m_install->config, m_session, m_chain, m_dialect, m_settings};
    }
};

void tst_fmHOF0318::initTestCase()
{
    // A failed check in initTestCase aborts the whole run, because every test needs these files.
    QVERIFY(m_dir.isValid());

    // The lists the window loads, with the rows its statements must leave out.
    m_listsDb = m_dir.filePath(QStringLiteral("lists.db"));
    createEmptyFile(m_listsDb);
    QVERIFY(openChain(m_chain, m_listsDb));
    // The STORE rows include one in zone XXX and one with an empty id, which the store grid must
    // leave out. The MenuType and MATLIST rows are inserted out of key order so the loaded grids
    // show their own sorting. xxPARAM starts empty; setCustApp fills it per test.
    const char *statements[] = {
        "CREATE TABLE STORE (StoreID varchar(10), StoreName varchar(40), zoneno varchar(6), ListNo integer)",
        "INSERT INTO STORE VALUES ('S01', '台北店', 'N', 2)",
        "INSERT INTO STORE VALUES ('S03', '板橋店', 'N', 1)",
        "INSERT INTO STORE VALUES ('S99', '測試店', 'XXX', 3)",
        "INSERT INTO STORE VALUES ('', '無代號', 'N', 0)",
        "INSERT INTO STORE VALUES ('S02', '台中店', 'S', 4)",
        "CREATE TABLE MenuType (TypeNo integer, TypeName varchar(30))",
        "INSERT INTO MenuType VALUES (2, '飯類')",
        "INSERT INTO MenuType VALUES (1, '麵食')",
        "CREATE TABLE MATLIST (MatNo varchar(10), MatType varchar(10), MatName varchar(40), MatUnit "
        "varchar(6), "
        "MatPrice REAL, Remark varchar(40))",
        "INSERT INTO MATLIST VALUES ('M02', 'A', '雞腿肉', 'KG', 120.5, '冷藏')",
        "INSERT INTO MATLIST VALUES ('M01', 'B', '中筋麵粉', '包', 35, '')",
        "CREATE TABLE xxPARAM (ParamID varchar(30), ParamValue varchar(200))",
    };
    // The results of execute are not checked here. A statement that fails only shows up later, in
    // the grid comparisons.
    for (const char *sql : statements)
        m_chain.execute(QString::fromUtf8(sql));
    // Closed so that init can open it again, per test.
    m_chain.close();

    // A generated chain for running a real report from the window.
    m_chainDb = m_dir.filePath(QStringLiteral("chain.db"));
    createEmptyFile(m_chainDb);
    QVERIFY(openChain(m_chain, m_chainDb));
    // A chain with data, small enough to build reports quickly. The report tests ask for
    // 2024/03/04 to 2024/03/05, next to the lastDay set here.
    DemoChainOptions o;
    o.stores = 5;
    o.items = 20;
    o.days = 3;
    o.lastDay = QDate(2024, 3, 5);
    {
        // The scope ends the QSqlDatabase handle copy before the connection is closed.
        QSqlDatabase db = m_chain.database();
        DemoChain(o).generate(db);
    }
    m_chain.close();
}

void tst_fmHOF0318::init()
{
    // A fresh install per test, so one test's calendar override does not reach the next.
    m_install = std::make_unique<TestInstall>();
    // With this calendar code the default dates come out as 2024/03/05. materialDateValidation
    // replaces the code after init and before loading.
    m_install->config.gsCalendar = QStringLiteral("YYYY/MM/DD");
    m_install->config.gsDateSep = QStringLiteral("/");
    m_session.gsUserID = QStringLiteral("U0318");
    // Fixed at 10:00 on 2024-03-06, so the calendar's yesterday is 2024/03/05, the value
    // loadFillsTheWindow expects in all four date fields.
    setClockForTesting(QDateTime(QDate(2024, 3, 6), QTime(10, 0)));
    // Head office may set the business date apart from the calendar's
    // yesterday; the header must show head office's value.
    m_settings.gsYesterday = QStringLiteral("2024/03/01");
    // Every test starts on the lists file. xxPARAM is emptied so a CustApp row from an earlier
    // grossProfitButton row does not reach the next test.
    QVERIFY(openChain(m_chain, m_listsDb));
    m_chain.execute(QStringLiteral("DELETE FROM xxPARAM"));
}

void tst_fmHOF0318::cleanup()
{
    // Closing the connection first, while the install it belongs to still exists; the install is
    // dropped last.
    m_chain.close();
    setClockForTesting(QDateTime());
    m_settings = HeadOfficeSettings();
    m_session = Session();
    m_dialect = Dialect();
    m_install.reset();
}

std::unique_ptr<fmHOF0318> tst_fmHOF0318::loadWindow()
{
    // The dialect is taken from the chain open now, before the context is built, so tests that
    // reopened on chain.db get that file's dialect.
    m_dialect = SetDBType(m_chain); // the open chain's
    auto w = std::make_unique<fmHOF0318>(chain());
    // A stub that declines every pick, so no test opens a real calendar unless it sets its own
    // picker.
    w->setDatePicker([](QString &) { return false; });
    // Constructing the window does not load it; the looks and layout tests rely on this. Form_Load
    // also shows the window, as loadFillsTheWindow checks.
    w->Form_Load();
    return w;
}

// An invalid QVariant leaves the table empty, which is the "missing" row. Single quotes are
// doubled for the SQL literal, and the value goes in exactly as given, so "RT " keeps its trailing
// blank.
void tst_fmHOF0318::setCustApp(const QVariant &value)
{
    m_chain.execute(QStringLiteral("DELETE FROM xxPARAM"));
    if (value.isValid())
        // Written as it stands: the literal maker would trim the blanks a
        // case below depends on.
        m_chain.execute(QStringLiteral("INSERT INTO xxPARAM VALUES ('CustApp', '") +
                        value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                        QStringLiteral("')"));
}

// The query date fields are on the second page, so that page is made current first. The window
// must be active before setFocus takes, and QTRY waits until the focus has really arrived.
void tst_fmHOF0318::focusQryDate(fmHOF0318 *w, QLineEdit *field)
{
    w->tabPage()->setCurrentIndex(1);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
}

void tst_fmHOF0318::layoutInTwips()
{
    // The pixel figures below are exact, so any other DPI would fail them without a fault in the
    // window.
    if (Twips::screenDpi() != 96)
        QSKIP("The expected pixels are worked out for 96 dots per inch");
    // Declared before the window, so it is destroyed after it, and the window's teardown can still
    // report to it.
    RecordingUi ui;
    // Not loaded: only the geometry from construction is checked.
    fmHOF0318 w(chain());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 10905 x 8160 twips at 15 twips a pixel.
    QCOMPARE(w.size(), QSize(727, 544));
    QCOMPARE(w.tabPage()->geometry(), QRect(2, 36, 719, 469));
    // 1740,450 / 1830 x 405 on the store page.
    QCOMPARE(w.txtDateB()->geometry(), QRect(116, 30, 122, 27));
    QCOMPARE(w.txtDateE()->geometry(), QRect(156, 74, 127, 27));
    QCOMPARE(w.cmdPrint()->geometry(), QRect(176, 120, 110, 50));
    // Inside Frame4 (4740,120), 90,330 / 1905 x 5655.
    QCOMPARE(w.fgStoreView()->parentWidget()->geometry(), QRect(316, 8, 141, 413));
    QCOMPARE(w.fgStoreView()->geometry(), QRect(6, 22, 127, 377));
    QCOMPARE(w.optByODQty()->geometry(), QRect(100, 32, 61, 27));
    QCOMPARE(w.txtQryDateE()->geometry(), QRect(278, 28, 122, 27));
    QCOMPARE(w.fgMatView()->geometry(), QRect(414, 10, 293, 419));
    // The status strip along the bottom edge, the exit button at its right.
    QCOMPARE(w.elaMsg()->parentWidget()->geometry(), QRect(0, 507, 727, 37));
    QCOMPARE(w.elaMsg()->geometry(), QRect(8, 7, 529, 24));
    QCOMPARE(w.cmdExit()->geometry(), QRect(645, 4, 74, 30));
    QCOMPARE(w.lblHead(1)->geometry(), QRect(168, 5, 377, 27));
    // Every control of the page fits inside the page the tab strip gives it.
    const QWidget *page = w.tabPage()->widget(0);
    // 421 is Frame4's top of 8 plus its height of 413, the lowest edge drawn on the store page.
    QVERIFY2(page->height() >= 421, qPrintable(QString::number(page->height())));
    // For the material page: fgMatView's bottom() is 10 + 419 - 1 = 428, so the page must be at
    // least 429 pixels high.
    QVERIFY2(w.tabPage()->widget(1)->height() >= w.fgMatView()->geometry().bottom() + 1,
             qPrintable(QString::number(w.tabPage()->widget(1)->height())));
    QVERIFY(page->width() >= 709);
}

void tst_fmHOF0318::looks()
{
    // Constructed without Form_Load, so the checks below are the window's built-in look, before
    // any data or saved choices.
    RecordingUi ui;
    fmHOF0318 w(chain());
    QCOMPARE(w.windowTitle(), QStringLiteral("fmHOF0318"));
    QCOMPARE(w.font().family(), QStringLiteral("細明體"));
    QCOMPARE(w.font().pointSizeF(), 11.25);

    QCOMPARE(w.tabPage()->count(), 3);
    QCOMPARE(w.tabPage()->tabText(0), QStringLiteral("分店產銷存"));
    QCOMPARE(w.tabPage()->tabText(1), QStringLiteral("用料分析"));
    QCOMPARE(w.tabPage()->tabText(2), QStringLiteral("其它"));

    for (QLineEdit *field : {w.txtDateB(), w.txtDateE(), w.txtQryDateB(), w.txtQryDateE()}) {
        QCOMPARE(field->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(field->font().pointSizeF(), 14.25);
        QVERIFY(field->font().bold());
        // Only the horizontal part is compared; the vertical alignment bits are masked off.
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(128, 255, 255));
    }
    for (QPushButton *b : {w.cmdPrint(), w.cmdPrintStore(), w.cmdPrintSaleNet(), w.cmdExit()}) {
        QCOMPARE(b->palette().color(QPalette::Button), QColor(192, 192, 192));
        QCOMPARE(b->font().pointSizeF(), 12.0);
    }
    QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("Frame1"))->palette().color(QPalette::Window),
             QColor(255, 224, 192));
    // The type is spelled out because the braced list mixes check boxes and radio buttons, so no
    // element type could be deduced.
    for (QWidget *panel :
         std::initializer_list<QWidget *>{w.chkSelectAllStore(), w.chkSelectAllType(), w.optByODAmt(),
                                          w.optByODQty(), w.chkPrintSelect()}) {
        // Without autoFillBackground the palette's background colour would not be painted behind
        // the control.
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(panel->backgroundRole()), QColor(255, 224, 192));
    }
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->palette().color(QPalette::WindowText),
             QColor(0, 0, 192));
    QVERIFY(w.lblStatus()->font().underline());

    QCOMPARE(w.cmdExit()->text(), QStringLiteral("&Z結束"));
    QCOMPARE(w.cmdPrint()->text(), QStringLiteral("單日列印"));
    QCOMPARE(w.cmdPrintStore()->text(), QStringLiteral("分店別列印"));
    QCOMPARE(w.lblHead(1)->text(), QStringLiteral("分店產銷存日報表(預製生產)"));
    QVERIFY(w.cmdPrintSaleNet()->isHidden());
    QVERIFY(w.optByODAmt()->isChecked());

    // The rights check finds the print button by its name.
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), w.cmdPrint());
    // The work grids and the store list are hidden helpers, but must exist under these names.
    for (const char *name : {"txtStoreList", "fg1", "fg4"})
        QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name))->isHidden(), name);
    QVERIFY(!w.fg3View()->isHidden());
    QVERIFY(w.txtStoreList()->isReadOnly());
}

void tst_fmHOF0318::loadFillsTheWindow()
{
    RecordingUi ui;
    auto w = loadWindow();
    // A clean load raises no message box.
    QCOMPARE(ui.shown.size(), 0);
    QVERIFY(w->isVisible());

    // Shows head office's business date set in init, not the calendar's yesterday.
    QCOMPARE(w->lblHead(2)->text(), QStringLiteral("營業日:2024/03/01"));
    QVERIFY(w->lblHead(0)->toolTip().startsWith(QStringLiteral("檔案日期:")));
    // The tooltip spells the version with "V" and the status caption with "V.", and both forms are
    // checked.
    QCOMPARE(
        w->lblHead(1)->toolTip(),
        QStringLiteral("V%1.%2.%3").arg(HOF_VERSION_MAJOR).arg(HOF_VERSION_MINOR).arg(HOF_VERSION_PATCH));
    QCOMPARE(
        w->elaMsg()->caption(),
        QStringLiteral("V.%1.%2.%3").arg(HOF_VERSION_MAJOR).arg(HOF_VERSION_MINOR).arg(HOF_VERSION_PATCH));
    QCOMPARE(w->lblStatus()->text(), QStringLiteral("U0318"));
    // The tooltip holds the path of the lists file that the chain was opened on.
    QCOMPARE(w->lblStatus()->toolTip(), m_listsDb);

    // Yesterday by the calendar, whatever head office calls the business day.
    for (QLineEdit *field : {w->txtDateB(), w->txtDateE(), w->txtQryDateB(), w->txtQryDateE()})
        QCOMPARE(field->text(), QStringLiteral("2024/03/05"));

    QCOMPARE(w->tabPage()->currentIndex(), 0);
    QCOMPARE(headings(w->fgStore()), QStringList{QStringLiteral("分店")});
    QVERIFY(w->fgStore()->listBoxSelection());

    QCOMPARE(headings(w->fgType()), (QStringList{QStringLiteral("類別編號"), QStringLiteral("類別說明")}));
    // Sorted by type number, although type 2 was inserted first.
    QCOMPARE(column(w->fgType(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(column(w->fgType(), 1), (QStringList{QStringLiteral("麵食"), QStringLiteral("飯類")}));

    GridModel *mat = w->fgMat();
    QCOMPARE(headings(mat), QStringLiteral("編號|類別|主料|計量單位|單價|備註說明").split(QLatin1Char('|')));
    // Sorted by material number. The price 35 shows with no decimal part, and 120.5 as stored.
    QCOMPARE(column(mat, 0), (QStringList{QStringLiteral("M01"), QStringLiteral("M02")}));
    QCOMPARE(column(mat, 4), (QStringList{QStringLiteral("35"), QStringLiteral("120.5")}));
    QVERIFY(mat->listBoxSelection());
    // Six columns: every heading is centred, the price column (4) is right-aligned and the rest
    // are left-aligned, and none is collapsed to zero width.
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(mat->fixedAlignment(c) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(mat->colAlignment(c) & Qt::AlignHorizontal_Mask, c == 4 ? Qt::AlignRight : Qt::AlignLeft);
        QVERIFY(mat->colWidth(c) > 0);
    }

    // The hidden work grids are set up at load with their own headings: fg1 has 21 columns with a
    // hidden KEY at 18, and fg4 has 18 columns with a hidden KEY at 17 but column 16 shown.
    QCOMPARE(w->fg1()->cols(), 21);
    QCOMPARE(w->fg1()->text(0, 18), QStringLiteral("KEY"));
    QCOMPARE(w->fg1()->text(0, 20), QStringLiteral("類別名稱"));
    QVERIFY(w->fg1()->colHidden(18));
    QCOMPARE(w->fg4()->cols(), 18);
    QCOMPARE(w->fg4()->text(0, 0), QStringLiteral("類別"));
    QCOMPARE(w->fg4()->text(0, 17), QStringLiteral("KEY"));
    QVERIFY(w->fg4()->colHidden(17));
    QVERIFY(!w->fg4()->colHidden(16));

    // Loading again is not loading twice.
    w->Form_Load();
    QCOMPARE(column(w->fgType(), 0).size(), 2);
}

// By ListNo the stores run '' (0), S03 (1), S01 (2), S99 (3), S02 (4). With the empty id and zone
// XXX removed, S03, S01, S02 remain.
void tst_fmHOF0318::storesOfZoneXXXAndEmptyIdsLeftOut()
{
    RecordingUi ui;
    auto w = loadWindow();
    // In list order; S99 is in zone XXX and one store has no id.
    QCOMPARE(column(w->fgStore(), 0),
             (QStringList{QStringLiteral("S03"), QStringLiteral("S01"), QStringLiteral("S02")}));
}

// Only "RT", in any letter case, shows the button. The value is not trimmed, so "RT " fails, and a
// missing row hides the button as well.
void tst_fmHOF0318::grossProfitButton_data()
{
    QTest::addColumn<QVariant>("custApp");
    QTest::addColumn<bool>("shown");
    QTest::newRow("RT") << QVariant(QStringLiteral("RT")) << true;
    QTest::newRow("rt") << QVariant(QStringLiteral("rt")) << true;
    QTest::newRow("RT with a blank") << QVariant(QStringLiteral("RT ")) << false;
    QTest::newRow("other code") << QVariant(QStringLiteral("TW")) << false;
    QTest::newRow("missing") << QVariant() << false;
}

void tst_fmHOF0318::grossProfitButton()
{
    QFETCH(QVariant, custApp);
    QFETCH(bool, shown);
    setCustApp(custApp);
    RecordingUi ui;
    auto w = loadWindow();
    QCOMPARE(!w->cmdPrintSaleNet()->isHidden(), shown);
    // Kept upper-cased. For the missing row, QVariant().toString() is empty, so the window must
    // hold an empty code.
    QCOMPARE(w->custApp(), custApp.toString().toUpper());
    QCOMPARE(ui.shown.size(), 0);
}

void tst_fmHOF0318::firstRunDefaults()
{
    // With no changed choices every box is unticked and amounts are the picked rate.
    RecordingUi ui;
    auto w = loadWindow();
    QVERIFY(!w->chkSelectAllStore()->isChecked());
    QVERIFY(!w->chkSelectAllType()->isChecked());
    QVERIFY(w->optByODAmt()->isChecked());
    QVERIFY(!w->optByODQty()->isChecked());
    QVERIFY(!w->chkPrintSelect()->isChecked());
    QVERIFY(!w->chkPrintDetail()->isChecked());
}

void tst_fmHOF0318::choicesSurviveARestart()
{
    RecordingUi ui;
    {
        auto w = loadWindow();
        QTest::mouseClick(w->chkSelectAllStore(), Qt::LeftButton);
        QTest::mouseClick(w->optByODQty(), Qt::LeftButton);
        QVERIFY(w->chkSelectAllStore()->isChecked());
        QVERIFY(w->optByODQty()->isChecked());
        // Not saved: these start unticked on every run.
        QTest::mouseClick(w->tabPage()->tabBar(), Qt::LeftButton, {},
                          w->tabPage()->tabBar()->tabRect(1).center());
        QTest::mouseClick(w->chkPrintDetail(), Qt::LeftButton);
        QVERIFY(w->chkPrintDetail()->isChecked());
    }
    // Read back only after the window from the block has been destroyed.
    QCOMPARE(SettingsStore::GetSetting(kSettingsApp, kSection, QStringLiteral("chkSelectAllStore")),
             QStringLiteral("1"));
    QCOMPARE(SettingsStore::GetSetting(kSettingsApp, kSection, QStringLiteral("ODRate")),
             QStringLiteral("QTY"));
    {
        auto w = loadWindow();
        QVERIFY(w->chkSelectAllStore()->isChecked());
        // chkSelectAllType was never touched in the first run, so it must still come up unticked.
        QVERIFY(!w->chkSelectAllType()->isChecked());
        QVERIFY(w->optByODQty()->isChecked());
        QVERIFY(!w->chkPrintDetail()->isChecked());

        // Unticking and going back to amounts is remembered as well.
        QTest::mouseClick(w->chkSelectAllStore(), Qt::LeftButton);
        QTest::mouseClick(w->chkSelectAllType(), Qt::LeftButton);
        QTest::mouseClick(w->optByODAmt(), Qt::LeftButton);
    }
    QCOMPARE(SettingsStore::GetSetting(kSettingsApp, kSection, QStringLiteral("chkSelectAllStore")),
             QStringLiteral("0"));
    {
        auto w = loadWindow();
        QVERIFY(!w->chkSelectAllStore()->isChecked());
        QVERIFY(w->chkSelectAllType()->isChecked());
        QVERIFY(w->optByODAmt()->isChecked());
    }
    // No message box over the three loads.
    QCOMPARE(ui.shown.size(), 0);
}

// Only an exact "AMT" picks amounts. Lower case, a trailing blank and any other text fall back to
// quantities.
void tst_fmHOF0318::savedODRate_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("byAmount");
    QTest::newRow("AMT") << QStringLiteral("AMT") << true;
    QTest::newRow("amt") << QStringLiteral("amt") << false;
    QTest::newRow("QTY") << QStringLiteral("QTY") << false;
    QTest::newRow("AMT with a blank") << QStringLiteral("AMT ") << false;
    QTest::newRow("anything") << QStringLiteral("X") << false;
}

void tst_fmHOF0318::savedODRate()
{
    QFETCH(QString, saved);
    QFETCH(bool, byAmount);
    // Written before loading, so Form_Load finds it as a choice from an earlier run.
    QVERIFY(SettingsStore::SaveSetting(kSettingsApp, kSection, QStringLiteral("ODRate"), saved));
    RecordingUi ui;
    auto w = loadWindow();
    QCOMPARE(w->optByODAmt()->isChecked(), byAmount);
    QCOMPARE(w->optByODQty()->isChecked(), !byAmount);
    // The request reads the same radio button, so it must agree with what is shown.
    QCOMPARE(w->reportRequest().byAmount, byAmount);
}

// Each row gives the calendar code, the text typed, how the field is left, whether the text is
// accepted, and the text the field then shows.
void tst_fmHOF0318::materialDateValidation_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");

    const QString ymd = QStringLiteral("YYYY/MM/DD");
    const QString roc = QStringLiteral("CC/MM/DD");
    // "window click" goes through the native window, as a real click does.
    for (const QString &how : {QStringLiteral("tab"), QStringLiteral("enter"), QStringLiteral("click"),
                               QStringLiteral("window click")}) {
        const QByteArray h = how.toLatin1();
        QTest::newRow(("compact 8 digits, " + h).constData())
            << ymd << QStringLiteral("20240229") << how << true << QStringLiteral("2024/02/29");
        QTest::newRow(("abc, " + h).constData())
            << ymd << QStringLiteral("abc") << how << false << QStringLiteral("abc");
        QTest::newRow(("empty, " + h).constData()) << ymd << QString() << how << true << QString();
    }
    // A field of blanks only is accepted and kept as typed. Blanks around a valid date are
    // dropped.
    QTest::newRow("blanks only") << ymd << QStringLiteral("   ") << QStringLiteral("tab") << true
                                 << QStringLiteral("   ");
    QTest::newRow("separated, blanks around")
        << ymd << QStringLiteral(" 2024/03/05 ") << QStringLiteral("tab") << true
        << QStringLiteral("2024/03/05");
    // 2023 is not a leap year, so 29 February is rejected.
    QTest::newRow("no such day") << ymd << QStringLiteral("20230229") << QStringLiteral("click") << false
                                 << QStringLiteral("20230229");
    // Under CC/MM/DD, six digits split into 94/03/12, and text already in that form stays as it
    // is.
    QTest::newRow("ROC compact") << roc << QStringLiteral("940312") << QStringLiteral("tab") << true
                                 << QStringLiteral("94/03/12");
    QTest::newRow("ROC separated stays")
        << roc << QStringLiteral("94/03/12") << QStringLiteral("click") << true << QStringLiteral("94/03/12");
    // Under the other codes a date comes back in the code's own form.
    const QString tab = QStringLiteral("tab");
    // The compact code keeps its own form. A three-digit year typed as 115/12/12 comes back with
    // the separators dropped, 1151212, and 30 February is rejected.
    QTest::newRow("compact ROC code")
        << QStringLiteral("CCMMDD") << QStringLiteral("940312") << tab << true << QStringLiteral("940312");
    QTest::newRow("compact ROC code, 3-digit year") << QStringLiteral("CCMMDD") << QStringLiteral("115/12/12")
                                                    << tab << true << QStringLiteral("1151212");
    QTest::newRow("compact ROC code, no such day")
        << QStringLiteral("CCMMDD") << QStringLiteral("940230") << tab << false << QStringLiteral("940230");
    QTest::newRow("compact code") << QStringLiteral("YYMMDD") << QStringLiteral("051212") << tab << true
                                  << QStringLiteral("051212");
    // Digits typed in the pattern's order get its dots, while a date typed in another order is
    // rejected.
    QTest::newRow("pattern code") << QStringLiteral("DD.MM.YYYY") << QStringLiteral("12032005") << tab << true
                                  << QStringLiteral("12.03.2005");
    QTest::newRow("pattern code, other order") << QStringLiteral("DD.MM.YYYY") << QStringLiteral("2005.03.12")
                                               << tab << false << QStringLiteral("2005.03.12");
    // A month-only code still accepts a whole date and shows it with the separator between its
    // parts.
    QTest::newRow("month code takes whole dates") << QStringLiteral("YYYY/MM") << QStringLiteral("20050312")
                                                  << tab << true << QStringLiteral("2005/03/12");
}

void tst_fmHOF0318::materialDateValidation()
{
    QFETCH(QString, calendar);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    // Set after init's default and before loading, so the window is built with this code.
    m_install->config.gsCalendar = calendar;
    RecordingUi ui;
    auto w = loadWindow();
    QLineEdit *field = w->txtQryDateB();
    focusQryDate(w.get(), field);
    // Clears the version text from load, so a later empty caption shows that no error was
    // reported.
    w->elaMsg()->setCaption(QString());
    field->setText(typed);

    QWidget *next = nullptr;
    if (how == QLatin1String("tab")) {
        QTest::keyClick(field, Qt::Key_Tab);
        next = w->txtQryDateE();
    } else if (how == QLatin1String("enter")) {
        QTest::keyClick(field, Qt::Key_Return);
        next = w->txtQryDateE();
    } else if (how == QLatin1String("click")) {
        QTest::mouseClick(w->chkPrintSelect(), Qt::LeftButton);
        next = w->chkPrintSelect();
    } else {
        QCheckBox *box = w->chkPrintSelect();
        // Sent to the native window at the box's mapped centre, so the press passes through the
        // window's own event routing, not straight to the widget.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, box->mapTo(w.get(), box->rect().center()));
        next = box;
    }

    // Holds for both outcomes: an accepted date shows its normalised form, and a rejected one
    // keeps what was typed.
    QCOMPARE(field->text(), shown);
    if (accepted) {
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(w->elaMsg()->caption(), QString());
        QCOMPARE(ui.beeps, 0);
        // A click that may go ahead is a whole click.
        QCOMPARE(w->chkPrintSelect()->isChecked(), how.endsWith(QLatin1String("click")));
    } else {
        // Rejected: the focus stays in the field with the whole text selected, the error caption
        // is shown, two beeps sound, and the click does not tick the box.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->selectedText(), field->text());
        QCOMPARE(w->elaMsg()->caption(), QStringLiteral("日期格式錯誤"));
        QCOMPARE(ui.beeps, 2);
        QVERIFY(!w->chkPrintSelect()->isChecked());
    }
    QCOMPARE(ui.shown.size(), 0);
}

void tst_fmHOF0318::invalidDateStillLetsTheUserLeave()
{
    RecordingUi ui;
    auto w = loadWindow();
    QLineEdit *field = w->txtQryDateE();
    focusQryDate(w.get(), field);
    // Every blocked attempt below costs two beeps.
    field->setText(QStringLiteral("abc"));

    // Neither the other date field nor the page tabs can be reached...
    QTest::mouseClick(w->txtQryDateB(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::mouseClick(w->tabPage()->tabBar(), Qt::LeftButton, {},
                      w->tabPage()->tabBar()->tabRect(0).center());
    QCOMPARE(w->tabPage()->currentIndex(), 1);
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(w->tabPage()->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), field);
    // Three blocked attempts (the other date field, the first tab, Ctrl+Tab), two beeps each, make
    // 6.
    QCOMPARE(ui.beeps, 6);

    // ...but the exit button and the status strip are.
    ui.boxAnswers = {vbNo};
    QTest::mouseClick(w->cmdExit(), Qt::LeftButton);
    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(ui.exitRequests, 0);
    QCOMPARE(ui.beeps, 6);
    QCOMPARE(field->text(), QStringLiteral("abc"));

    // The field gets the focus back after the question, so the status click starts from it.
    field->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // A click on the status strip clears any caption, and even from the invalid field it adds no
    // beep.
    w->elaMsg()->setCaption(QStringLiteral("x"));
    QTest::mouseClick(w->elaMsg(), Qt::LeftButton);
    QCOMPARE(w->elaMsg()->caption(), QString());
    QCOMPARE(ui.beeps, 6);

    // Alt+Z reaches the exit button from the field.
    ui.boxAnswers = {vbYes};
    // A mnemonic clicks the button a moment later, as a visible press.
    QTest::keyClick(field, Qt::Key_Z, Qt::AltModifier);
    QTRY_COMPARE(ui.shown.size(), 2);
    QCOMPARE(ui.shown[1].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(ui.exitRequests, 1);
    QCOMPARE(ui.exitStatus, 0);
}

// Fields on the store page are not checked: "abc" passes without a beep, and an eight-digit date
// is not reformatted.
void tst_fmHOF0318::storeDatesAreFreeText()
{
    RecordingUi ui;
    auto w = loadWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->txtDateB()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), w->txtDateB());
    w->txtDateB()->setText(QStringLiteral("abc"));
    QTest::mouseClick(w->txtDateE(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->txtDateE());
    QCOMPARE(w->txtDateB()->text(), QStringLiteral("abc"));
    QCOMPARE(ui.beeps, 0);
    w->txtDateE()->setText(QStringLiteral("20240305"));
    QTest::keyClick(w->txtDateE(), Qt::Key_Tab);
    QCOMPARE(w->txtDateE()->text(), QStringLiteral("20240305"));
}

// Return moves on like Tab without emitting returnPressed. Up and Down move between the two query
// fields, and the field gaining the focus selects its text.
void tst_fmHOF0318::enterIsSwallowed()
{
    RecordingUi ui;
    auto w = loadWindow();
    QLineEdit *field = w->txtQryDateB();
    focusQryDate(w.get(), field);
    QSignalSpy returns(field, &QLineEdit::returnPressed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(returns.size(), 0);
    QCOMPARE(QApplication::focusWidget(), w->txtQryDateE());
    // Up goes back, and the field gaining the focus has its text selected.
    QTest::keyClick(w->txtQryDateE(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->selectedText(), QStringLiteral("2024/03/05"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w->txtQryDateE());
}

// For each field: a picked date, a cancelled picker, and a picker that throws. Only the material
// page fields report the failure, in a message naming the handler. The store page fields stay
// silent.
void tst_fmHOF0318::calendarOnDoubleClick_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("errorLabel");
    for (const char *name : {"txtDateB", "txtDateE", "txtQryDateB", "txtQryDateE"}) {
        const QString f = QString::fromLatin1(name);
        const bool material = f.startsWith(QLatin1String("txtQry"));
        QTest::newRow((QByteArray(name) + " picked").constData())
            << f << QStringLiteral("picked") << QStringLiteral("2024/01/31") << QString();
        QTest::newRow((QByteArray(name) + " left").constData())
            << f << QStringLiteral("left") << QStringLiteral("2024/03/05") << QString();
        QTest::newRow((QByteArray(name) + " failed").constData())
            << f << QStringLiteral("failed") << QStringLiteral("2024/03/05")
            << (material ? QStringLiteral("fmHOF0318_") + f + QStringLiteral("_DblClick") : QString());
    }
}

void tst_fmHOF0318::calendarOnDoubleClick()
{
    QFETCH(QString, field);
    QFETCH(QString, outcome);
    QFETCH(QString, text);
    QFETCH(QString, errorLabel);
    RecordingUi ui;
    auto w = loadWindow();
    int picks = 0;
    // Replaces the stub from loadWindow. It counts calls and either throws, declines, or hands
    // back 2024/01/31.
    w->setDatePicker([&](QString &picked) {
        ++picks;
        if (outcome == QLatin1String("failed"))
            throw Failure(13, QStringLiteral("Type mismatch"));
        if (outcome == QLatin1String("left"))
            return false;
        picked = QStringLiteral("2024/01/31");
        return true;
    });
    auto *edit = w->findChild<QLineEdit *>(field);
    // Shows the page the field is on, so the double-click lands on a visible widget.
    w->tabPage()->setCurrentIndex(field.startsWith(QLatin1String("txtQry")) ? 1 : 0);
    QTest::mouseDClick(edit, Qt::LeftButton);
    // Exactly one picker call per double-click. A cancelled or failed pick leaves the default
    // 2024/03/05.
    QCOMPARE(picks, 1);
    QCOMPARE(edit->text(), text);
    if (errorLabel.isEmpty()) {
        QCOMPARE(ui.shown.size(), 0);
    } else {
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.shown[0].text.contains(errorLabel), qPrintable(ui.shown[0].text));
    }
}

void tst_fmHOF0318::exitQuestion_data()
{
    QTest::addColumn<bool>("viaClose");
    QTest::addColumn<int>("answer");
    QTest::newRow("button, yes") << false << vbYes;
    QTest::newRow("button, no") << false << vbNo;
    QTest::newRow("close, yes") << true << vbYes;
    QTest::newRow("close, no") << true << vbNo;
}

void tst_fmHOF0318::exitQuestion()
{
    QFETCH(bool, viaClose);
    // The int is compared with the vbYes and vbNo the RecordingUi hands back as its answer.
    QFETCH(int, answer);
    RecordingUi ui;
    auto w = loadWindow();
    // A caption is set so the check that asking clears it means something.
    w->elaMsg()->setCaption(QStringLiteral("列印中...."));
    ui.boxAnswers = {answer};
    if (viaClose)
        QVERIFY(!w->close());
    else
        QTest::mouseClick(w->cmdExit(), Qt::LeftButton);

    QCOMPARE(ui.shown.size(), 1);
    QCOMPARE(ui.shown[0].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(ui.shown[0].icon, MsgIcon::Information);
    QCOMPARE(ui.shown[0].buttons, MsgButtons::YesNo);
    QCOMPARE(ui.shown[0].title, QStringLiteral("HOF0318"));
    QCOMPARE(w->elaMsg()->caption(), QString());
    // One exit request, with status 0, only on Yes.
    QCOMPARE(ui.exitRequests, answer == vbYes ? 1 : 0);
    if (answer == vbYes)
        QCOMPARE(ui.exitStatus, 0);
    // The program ends from inside the question; the window itself never
    // closes on its own.
    QVERIFY(w->isVisible());
}

// With the exit button disabled, a close goes straight through without the question, and the
// window hides.
void tst_fmHOF0318::closeWithoutQuestionWhenExitDisabled()
{
    RecordingUi ui;
    auto w = loadWindow();
    w->cmdExit()->setEnabled(false);
    QVERIFY(w->close());
    QCOMPARE(ui.shown.size(), 0);
    QCOMPARE(ui.exitRequests, 0);
    QVERIFY(!w->isVisible());
}

void tst_fmHOF0318::statusClearedByTabAndClick()
{
    RecordingUi ui;
    auto w = loadWindow();
    // After load the caption holds the version. Both switching pages and clicking the strip clear
    // it.
    QVERIFY(!w->elaMsg()->caption().isEmpty()); // the version
    w->tabPage()->setCurrentIndex(2);
    QCOMPARE(w->elaMsg()->caption(), QString());
    w->elaMsg()->setCaption(QStringLiteral("當日無資料"));
    QTest::mouseClick(w->elaMsg(), Qt::LeftButton);
    QCOMPARE(w->elaMsg()->caption(), QString());
}

void tst_fmHOF0318::reportRequestFromControls()
{
    RecordingUi ui;
    auto w = loadWindow();
    // Passed on as typed; the store page does no normalising.
    w->txtDateB()->setText(QStringLiteral("20240301"));
    w->txtDateE()->setText(QStringLiteral("2024/03/04"));
    // A click on a store toggles its mark and nothing else.
    GridView *stores = w->fgStoreView();
    // Grid row 2, under the one heading row, is the second store, S01, which the request reports
    // as stores[1].
    const QModelIndex second = stores->viewIndex(2, 0);
    QTest::mouseClick(stores->viewport(), Qt::LeftButton, {}, stores->visualRect(second).center());
    // Grid row 1 is the first type, number 1, so types[0] is marked.
    w->fgType()->setSelected(1, true);
    w->chkSelectAllType()->setChecked(true);
    w->optByODQty()->setChecked(true);

    const ReportRequest r = w->reportRequest();
    QCOMPARE(r.dialect.gsDBType, QStringLiteral("SQL_DB")); // the one the window was made with
    QCOMPARE(r.dateBText, QStringLiteral("20240301"));
    QCOMPARE(r.dateEText, QStringLiteral("2024/03/04"));
    QCOMPARE(r.stores.size(), 3);
    QCOMPARE(r.stores[0].id, QStringLiteral("S03"));
    QCOMPARE(r.stores[1].id, QStringLiteral("S01"));
    QCOMPARE(r.stores[0].marked, false);
    QCOMPARE(r.stores[1].marked, true);
    QCOMPARE(r.stores[2].marked, false);
    QVERIFY(!r.selectAllStores);
    QCOMPARE(r.types.size(), 2);
    QCOMPARE(r.types[0].id, QStringLiteral("1"));
    QCOMPARE(r.types[0].name, QStringLiteral("麵食"));
    QVERIFY(r.types[0].marked);
    QVERIFY(!r.types[1].marked);
    QVERIFY(r.selectAllTypes);
    QVERIFY(!r.byAmount);
}

// With no store chosen the build stops with a message. The other rows build a real report, single
// day or per store.
void tst_fmHOF0318::reportButtonsBlockedDuringBuild_data()
{
    QTest::addColumn<bool>("allStores");
    QTest::addColumn<bool>("perStore");
    QTest::newRow("single day, no store chosen") << false << false;
    QTest::newRow("single day, every store") << true << false;
    QTest::newRow("per store, every store") << true << true;
}

void tst_fmHOF0318::reportButtonsBlockedDuringBuild()
{
    QFETCH(bool, allStores);
    QFETCH(bool, perStore);
    // The lists file has no sales, so the generated chain is opened before loading.
    m_chain.close();
    QVERIFY(openChain(m_chain, m_chainDb));
    ProbeUi ui;
    auto w = loadWindow();
    // More than two rows, so the generated stores have loaded.
    QVERIFY(w->fgStore()->rows() > 2);
    QCOMPARE(ui.shown.size(), 0);
    w->txtDateB()->setText(QStringLiteral("2024/03/04"));
    w->txtDateE()->setText(QStringLiteral("2024/03/05"));
    w->chkSelectAllStore()->setChecked(allStores);
    w->chkSelectAllType()->setChecked(true);

    // Set only around the click, so only events while the report is built are sampled.
    ui.window = w.get();
    QTest::mouseClick(perStore ? w->cmdPrintStore() : w->cmdPrint(), Qt::LeftButton);
    ui.window = nullptr;

    // At least one sample is needed, or the next check would pass on an empty list.
    QVERIFY(!ui.anyButtonEnabled.isEmpty());
    HOF_VERIFY_LACKS(ui.anyButtonEnabled, true);
    // All four report buttons are enabled again once the build ends.
    for (QPushButton *b : {w->cmdPrint(), w->cmdPrintStore(), w->cmdPrintA(), w->cmdPrintC()})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QCOMPARE(ui.shown.size(), 0);
    if (!allStores) {
        QCOMPARE(w->elaMsg()->caption(), QStringLiteral("請先指定分店代號或選擇全部的分店.."));
        return;
    }
    // The report was built into the work grid and the chosen stores were
    // handed back to the window.
    GridModel *fg1 = w->fg1();
    QVERIFY(fg1->rows() > 2);
    // A built report ends with the total row.
    QCOMPARE(fg1->text(fg1->rows() - 1, 0), QStringLiteral("合計"));
    QStringList ids = column(w->fgStore(), 0);
    // With every store chosen, the chosen ids come back in grid order, joined with commas.
    QCOMPARE(w->txtStoreList()->text(), ids.join(QLatin1Char(',')));
    QCOMPARE(w->elaMsg()->caption(), QString());
    // The progress bar is reset to 0 after the build.
    QCOMPARE(w->elaMsg()->floodPercent(), 0);
}

void tst_fmHOF0318::aReportReleasesTheOtherWorkGrid()
{
    // The hidden work grids keep the last report built in them; the next
    // report built in the other grid sets that one up afresh, so that two
    // large reports one after the other do not hold the figures of both.
    m_chain.close();
    QVERIFY(openChain(m_chain, m_chainDb));
    RecordingUi ui;
    auto w = loadWindow();
    w->txtDateB()->setText(QStringLiteral("2024/03/04"));
    w->txtDateE()->setText(QStringLiteral("2024/03/05"));
    w->chkSelectAllStore()->setChecked(true);
    w->chkSelectAllType()->setChecked(true);
    GridModel *fg1 = w->fg1();
    GridModel *fg4 = w->fg4();

    // click() fires the slot directly, with no mouse event. The per-store report fills fg1 while
    // fg4 keeps only its heading.
    w->cmdPrintStore()->click();
    QVERIFY(fg1->rows() > 2);
    QCOMPARE(fg4->rows(), 1);
    const QString header1 = fg1->text(0, 20);

    // click() still fires while the button is hidden, as it is here with no CustApp row. The
    // report fills fg4 and leaves fg1 with the heading from load.
    w->cmdPrintSaleNet()->click();
    QVERIFY(fg4->rows() > 2);
    QCOMPARE(fg1->rows(), 1); // the header row only, as set up at load
    QCOMPARE(fg1->cols(), 21);
    QCOMPARE(fg1->text(0, 20), header1);

    // The single-day report fills fg1 again and sets fg4 back to its heading row.
    w->cmdPrint()->click();
    QVERIFY(fg1->rows() > 2);
    QCOMPARE(fg4->rows(), 1);
    QCOMPARE(ui.shown.size(), 0);
}

void tst_fmHOF0318::materialUsageWaitCursorAndEarlierPreview()
{
    m_chain.close();
    QVERIFY(openChain(m_chain, m_chainDb));
    // Sets the program id on frmPrint before its shared preview is first used.
    frmPrint::setProgramId(m_install->config.programId());
    MaterialProbeUi ui;
    auto w = loadWindow();
    QVERIFY(w->fgMat()->rows() > 1);

    // A preview left open by an earlier report.
    frmPrint *preview = frmPrint::instance();
    preview->showPreview();
    QVERIFY(preview->isVisible());

    w->txtQryDateB()->setText(QStringLiteral("2024/03/04"));
    w->txtQryDateE()->setText(QStringLiteral("2024/03/05"));
    ui.window = w.get();
    ui.preview = preview;
    // Each starts at the opposite of the expected value, so a callback that never ran fails the
    // checks below.
    bool modalSeen = false;
    Qt::CursorShape cursorAtPreview = Qt::WaitCursor;
    bool busyAtPreview = true;
    bool windowEnabledAtPreview = true;
    // Runs inside the modal preview's own event loop.
    QTimer::singleShot(0, preview, [&] {
        modalSeen = preview->isVisible();
        cursorAtPreview = w->cursor().shape();
        busyAtPreview = ui.busyCursor();
        windowEnabledAtPreview = w->isEnabled();
        preview->cmdExit_Click();
    });
    // Starts the material usage build and returns only after the preview is closed.
    QTest::mouseClick(w->cmdPrintA(), Qt::LeftButton);
    ui.window = nullptr;
    ui.preview = nullptr;

    QVERIFY(!ui.windowCursor.isEmpty());
    // While the build runs: the hourglass on the main window only, the
    // earlier preview out of reach.
    HOF_VERIFY_LACKS(ui.windowCursor, Qt::ArrowCursor);
    HOF_VERIFY_LACKS(ui.previewVisible, true);
    QVERIFY2(!ui.busyChanges.contains(true), "no pointer for the whole program");
    // The preview opens with the pointer restored; the window waits disabled.
    QVERIFY(modalSeen);
    QCOMPARE(cursorAtPreview, Qt::ArrowCursor);
    QVERIFY(!busyAtPreview);
    QVERIFY(!windowEnabledAtPreview);
    QVERIFY(w->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
}

// QTEST_MAIN supplies main and the application object. The .moc include is needed because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_fmHOF0318)
#include "tst_fmhof0318.moc"
