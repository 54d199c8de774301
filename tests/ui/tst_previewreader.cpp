// The preview as a reader's tool, driven by keyboard and mouse on a report
// of several pages: finding a text (counts, highlights on the page shown
// only, wrapping, not found), typing a page to go to, the section list and
// copying a marked part of a page.
//
// With HOF_PREVIEWREADER_SHOT=/path.png the find bar and the section list
// are also saved as pictures (path-find.png, path-sections.png).

#include "foundation/Clock.h"
#include "foundation/SettingsStore.h"
#include "output/DocumentSearch.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/PageView.h"
#include "output/ui/frmPrint.h"

#include "StoreRowsReport.h"
#include "TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace hof;
using test::StoreRowsReport;

namespace {

constexpr int kCategories = 4;
constexpr int kDishes = 8;
constexpr int kStores = 12;

QString findCount(int i, int n)
{
    return QStringLiteral("第 %1 筆 / 共 %2 筆").arg(i).arg(n);
}

// Where the current match stands, as the window shows it.
const PageView::Highlight *currentHighlight(const PageView *view)
{
    for (const PageView::Highlight &h : view->highlights())
        if (h.current)
            return &h;
    return nullptr;
}

// Chinese comes through the input method, committed as a whole word.
void commitText(QWidget *field, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

} // namespace

class TestPreviewReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findWithTheKeyboard();
    void findWithTheMouse();
    void notFoundAndEsc();
    void goToPage_data();
    void goToPage();
    void sectionList();
    void copyMarkedCells();
    void screenshots();

private:
    frmPrint *openReport();

    std::unique_ptr<test::TestInstall> m_install;
};

void TestPreviewReader::initTestCase()
{
    m_install = std::make_unique<test::TestInstall>();
    m_install->config.gsExeName = QStringLiteral("HOF0318");
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
}

void TestPreviewReader::init()
{
    // Nothing remembered from an earlier test.
    QFile::remove(SettingsStore::fileFor(QStringLiteral("HOF")));
}

void TestPreviewReader::cleanup()
{
    delete frmPrint::instance();
}

frmPrint *TestPreviewReader::openReport()
{
    frmPrint *w = frmPrint::instance();
    StoreRowsReport::build(w->preview(), kCategories, kDishes, kStores);
    w->showPreview();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    w->activateWindow();
    w->vsp->setFocus();
    return w;
}

void TestPreviewReader::findWithTheKeyboard()
{
    frmPrint *w = openReport();
    QVERIFY(w);
    const ReportDocument &doc = w->preview().document();
    QVERIFY2(doc.pageCount() >= 6, qPrintable(QString::number(doc.pageCount())));
    const int total = kCategories * kDishes;

    QVERIFY(!w->findBar->isVisible());
    QTest::keyClick(w->vsp, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->findBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), w->txtFind);

    const int paintedBefore = w->vsp->pagesPainted();
    QTest::keyClicks(w->txtFind, QStringLiteral("s05"));
    QTRY_COMPARE(w->lblFind->text(), findCount(1, total));
    QCOMPARE(w->vsp->page(), 1);
    QCoreApplication::processEvents();
    // Every match of the page shown is marked, nothing of the other pages,
    // and no page but the shown one was painted for it.
    DocumentSearch search(doc);
    search.setText(QStringLiteral("S05"));
    QCOMPARE(int(w->vsp->highlights().size()), int(search.matchesOnPage(1).size()));
    for (const PageView::Highlight &h : w->vsp->highlights())
        QCOMPARE(h.page, 1);
    QVERIFY2(w->vsp->pagesPainted() - paintedBefore <= 1,
             qPrintable(QString::number(w->vsp->pagesPainted() - paintedBefore)));

    // Enter and F3 walk on across the pages; the page shown follows the
    // match; after the last comes the first.
    QTest::keyClick(w->txtFind, Qt::Key_Return);
    QCOMPARE(w->lblFind->text(), findCount(2, total));
    int pagesVisited = 1;
    for (int i = 3; i <= total; ++i) {
        const int before = w->vsp->page();
        QTest::keyClick(w->txtFind, Qt::Key_F3);
        QCOMPARE(w->lblFind->text(), findCount(i, total));
        const PageView::Highlight *current = currentHighlight(w->vsp);
        QVERIFY2(current, qPrintable(QStringLiteral("match %1 is marked").arg(i)));
        QCOMPARE(current->page, w->vsp->page());
        for (const PageView::Highlight &h : w->vsp->highlights())
            QCOMPARE(h.page, w->vsp->page());
        if (w->vsp->page() != before)
            ++pagesVisited;
    }
    QVERIFY2(pagesVisited >= 4, qPrintable(QString::number(pagesVisited)));
    QCOMPARE(w->txtPage->text(), QString::number(w->vsp->page()));
    QTest::keyClick(w->txtFind, Qt::Key_F3);
    QCOMPARE(w->lblFind->text(), findCount(1, total));
    QCOMPARE(w->vsp->page(), 1);
    // And back: Shift+F3 from the first goes to the last.
    QTest::keyClick(w->txtFind, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->lblFind->text(), findCount(total, total));
    QCOMPARE(w->vsp->page(), search.previous(search.next(std::nullopt, 1))->page);
    // F3 works with the focus on the pages too.
    w->vsp->setFocus();
    QTest::keyClick(w->vsp, Qt::Key_F3);
    QCOMPARE(w->lblFind->text(), findCount(1, total));

    // Chinese text, and a new text starts from the page shown.
    w->cmdLast_Click();
    w->txtFind->clear();
    commitText(w->txtFind, StoreRowsReport::category(0));
    QTRY_COMPARE(w->lblFind->text(), findCount(1, 1));
    QCOMPARE(w->vsp->page(), 1);
}

void TestPreviewReader::findWithTheMouse()
{
    frmPrint *w = openReport();
    QVERIFY(w);
    QCOMPARE(w->cmdFind->text(), QStringLiteral("尋找"));
    QTest::mouseClick(w->cmdFind, Qt::LeftButton);
    QVERIFY(w->findBar->isVisible());
    QTest::keyClicks(w->txtFind, QStringLiteral("o'neil"));
    QTRY_COMPARE(w->lblFind->text(), findCount(1, kCategories * kDishes / kDishes));
    QTest::mouseClick(w->cmdFindNext, Qt::LeftButton);
    QCOMPARE(w->lblFind->text(), findCount(2, kCategories));
    QTest::mouseClick(w->cmdFindPrevious, Qt::LeftButton);
    QTest::mouseClick(w->cmdFindPrevious, Qt::LeftButton);
    QCOMPARE(w->lblFind->text(), findCount(kCategories, kCategories));
    QTest::mouseClick(w->cmdFindClose, Qt::LeftButton);
    QVERIFY(!w->findBar->isVisible());
    QVERIFY(w->vsp->highlights().empty());
    QVERIFY(w->isVisible());
}

void TestPreviewReader::notFoundAndEsc()
{
    frmPrint *w = openReport();
    QVERIFY(w);
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w->txtFind, QStringLiteral("S99"));
    QCOMPARE(w->lblFind->text(), QStringLiteral("找不到"));
    QVERIFY(w->vsp->highlights().empty());
    QTest::keyClick(w->txtFind, Qt::Key_F3);
    QCOMPARE(w->lblFind->text(), QStringLiteral("找不到"));
    QCOMPARE(w->vsp->page(), 1);
    // Esc closes the bar, not the window; a second Esc leaves the window.
    QTest::keyClick(w->txtFind, Qt::Key_Escape);
    QVERIFY(!w->findBar->isVisible());
    QVERIFY(w->isVisible());
    QTest::keyClick(w->vsp, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestPreviewReader::goToPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page"); // 0: refused, the page stays
    QTest::addColumn<bool>("lastPage");
    QTest::newRow("a page") << QStringLiteral("5") << 5 << false;
    QTest::newRow("the first") << QStringLiteral("1") << 1 << false;
    QTest::newRow("the last") << QString() << 0 << true;
    QTest::newRow("zero") << QStringLiteral("0") << 0 << false;
    QTest::newRow("past the end") << QStringLiteral("999") << 0 << false;
    QTest::newRow("negative") << QStringLiteral("-2") << 0 << false;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0 << false;
    QTest::newRow("nothing") << QString() << 0 << false;
}

void TestPreviewReader::goToPage()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(bool, lastPage);
    frmPrint *w = openReport();
    QVERIFY(w);
    const int count = w->preview().document().pageCount();
    if (lastPage) {
        typed = QString::number(count);
        page = count;
    }
    w->cmdNext_Click();
    w->cmdNext_Click();
    QCOMPARE(w->vsp->page(), 3);
    QTest::mouseDClick(w->txtPage, Qt::LeftButton);
    w->txtPage->selectAll();
    QTest::keyClick(w->txtPage, Qt::Key_Delete);
    QTest::keyClicks(w->txtPage, typed);
    QTest::keyClick(w->txtPage, Qt::Key_Return);
    if (page > 0) {
        QCOMPARE(w->vsp->page(), page);
        QCOMPARE(w->lblPageNote->text(), QString());
    } else {
        QCOMPARE(w->vsp->page(), 3);
        QCOMPARE(w->lblPageNote->text(), QStringLiteral("請輸入 1 到 %1 之間的頁次").arg(count));
    }
    QCOMPARE(w->txtPage->text(), QString::number(w->vsp->page()));
    QCOMPARE(w->lblPage->text(), QStringLiteral("頁 / 共 %1 頁").arg(count));
    // The note goes with the next page turned.
    w->cmdFirst_Click();
    QCOMPARE(w->lblPageNote->text(), QString());
}

void TestPreviewReader::sectionList()
{
    frmPrint *w = openReport();
    QVERIFY(w);
    const std::vector<ReportDocument::Section> sections = w->preview().document().sections();
    QCOMPARE(int(sections.size()), kCategories);
    QVERIFY(!w->lstSections->isVisible());
    QTest::mouseClick(w->cmdSections, Qt::LeftButton);
    QVERIFY(w->lstSections->isVisible());
    QCOMPARE(w->lstSections->count(), kCategories);
    for (int c = 0; c < kCategories; ++c)
        QCOMPARE(w->lstSections->item(c)->text(), StoreRowsReport::category(c));
    QVERIFY2(sections.back().page > 2, qPrintable(QString::number(sections.back().page)));

    // A click goes to the page where the section starts, with its first
    // row in view.
    for (int c = kCategories - 1; c >= 0; --c) {
        const QRect item = w->lstSections->visualItemRect(w->lstSections->item(c));
        QTest::mouseClick(w->lstSections->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(w->vsp->page(), sections[size_t(c)].page);
        const QPoint top = w->vsp->viewPoint(w->vsp->page(), QPoint(0, sections[size_t(c)].top));
        QVERIFY2(top.y() >= 0 && top.y() < w->vsp->viewport()->height(),
                 qPrintable(QStringLiteral("section %1 at %2").arg(c).arg(top.y())));
    }
    // The keyboard: down the list and Enter.
    w->lstSections->setFocus();
    w->lstSections->setCurrentRow(0);
    QTest::keyClick(w->lstSections, Qt::Key_Down);
    QTest::keyClick(w->lstSections, Qt::Key_Down);
    QTest::keyClick(w->lstSections, Qt::Key_Return);
    QCOMPARE(w->vsp->page(), sections[2].page);
    QCOMPARE(w->lstSections->currentRow(), 2);

    // Turning the pages, the list marks the section each page belongs to:
    // the last one that starts on it or before it.
    w->cmdFirst_Click();
    const int count = w->preview().document().pageCount();
    for (int page = 1; page <= count; ++page) {
        int covering = -1;
        for (size_t i = 0; i < sections.size() && sections[i].page <= page; ++i)
            covering = int(i);
        QCOMPARE(w->vsp->page(), page);
        QVERIFY2(w->lstSections->currentRow() == covering,
                 qPrintable(QStringLiteral("page %1: row %2, expected %3")
                                .arg(page)
                                .arg(w->lstSections->currentRow())
                                .arg(covering)));
        w->cmdNext_Click();
    }
    w->cmdFirst_Click();
    QCOMPARE(w->lstSections->currentRow(), sections.front().page == 1 ? 0 : -1);

    // Remembered for the user: a new window opens with the list shown, and
    // without it once it was hidden.
    delete w;
    w = openReport();
    QVERIFY(w);
    QVERIFY(w->lstSections->isVisible());
    QVERIFY(w->cmdSections->isChecked());
    QTest::mouseClick(w->cmdSections, Qt::LeftButton);
    QVERIFY(!w->lstSections->isVisible());
    delete w;
    w = openReport();
    QVERIFY(w);
    QVERIFY(!w->lstSections->isVisible());
}

void TestPreviewReader::copyMarkedCells()
{
    frmPrint *w = openReport();
    QVERIFY(w);
    QApplication::clipboard()->clear();
    const ReportDocument &doc = w->preview().document();
    const ReportDocument::GridInfo g = doc.grids(1).front();
    // From inside the first data row's first cell to inside the second
    // row's last cell.
    const QPoint from = w->vsp->viewPoint(1, QPoint(g.xs[0] + 40, g.ys[1] + 40));
    const QPoint to = w->vsp->viewPoint(1, QPoint(g.xs.back() - 40, g.ys[3] - 40));
    QVERIFY2(w->vsp->viewport()->rect().contains(to), "the rows are in view");
    QTest::mousePress(w->vsp->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w->vsp->viewport(), (from + to) / 2);
    QTest::mouseMove(w->vsp->viewport(), to);
    QTest::mouseRelease(w->vsp->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(w->vsp->selectionPage(), 1);
    QCOMPARE(int(w->vsp->selectedRuns().size()), 5 + 3);
    QTest::keyClick(w->vsp, Qt::Key_C, Qt::ControlModifier);
    const QString p = StoreRowsReport::price(0, 0);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("%1\t%2\tS01\t%3\t%4\n\t\tS02\t%3\t%5")
                 .arg(StoreRowsReport::category(0), StoreRowsReport::dish(0, 0), p,
                      StoreRowsReport::quantity(0, 0, 0), StoreRowsReport::quantity(0, 0, 1)));

    // A click without a drag marks nothing, and Ctrl+C leaves the clipboard.
    QTest::mouseClick(w->vsp->viewport(), Qt::LeftButton, {}, from);
    QVERIFY(w->vsp->selectedRuns().empty());
    QTest::keyClick(w->vsp, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(StoreRowsReport::category(0)));

    // A report run while the window is open takes the marks with the old
    // pages, also when the new report is shorter than what was marked.
    QTest::mousePress(w->vsp->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w->vsp->viewport(), to);
    QTest::mouseRelease(w->vsp->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(!w->vsp->selectedRuns().empty());
    StoreRowsReport::build(w->preview(), 1, 1, 1);
    w->vsp->repaint();
    QVERIFY(w->vsp->selectedRuns().empty());
    QCOMPARE(w->vsp->selectedText(), QString());
}

void TestPreviewReader::screenshots()
{
    const QString path = qEnvironmentVariable("HOF_PREVIEWREADER_SHOT");
    if (path.isEmpty())
        QSKIP("HOF_PREVIEWREADER_SHOT not set");
    frmPrint *w = openReport();
    QVERIFY(w);
    QTest::keyClick(w->vsp, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w->txtFind, QStringLiteral("S05"));
    QTest::keyClick(w->txtFind, Qt::Key_F3);
    QTest::qWait(200);
    QString shot = path;
    QVERIFY(w->grab().save(shot.replace(QStringLiteral(".png"), QStringLiteral("-find.png"))));
    QTest::mouseClick(w->cmdSections, Qt::LeftButton);
    QTest::mouseClick(w->cmdFindClose, Qt::LeftButton);
    const QRect item = w->lstSections->visualItemRect(w->lstSections->item(1));
    QTest::mouseClick(w->lstSections->viewport(), Qt::LeftButton, {}, item.center());
    QTest::qWait(200);
    shot = path;
    QVERIFY(w->grab().save(shot.replace(QStringLiteral(".png"), QStringLiteral("-sections.png"))));
}

QTEST_MAIN(TestPreviewReader)
#include "tst_previewreader.moc"
