// Reading a report document back as a reader does: finding a text across
// its pages, the sections the builders name and the PDF outline made of
// them, and the text of a marked part of a page as it goes to the clipboard.
// Fonts need a GUI application (offscreen), hence QTEST_MAIN.

#include "foundation/Clock.h"
#include "output/DisplayPage.h"
#include "output/DocumentSearch.h"
#include "output/PageTextPicker.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"

#include "StoreRowsReport.h"
#include "TestEnv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace hof;
using test::StoreRowsReport;

namespace {

// The report has 3 categories, each of 8 dishes, each sold in 12 stores. The counts below follow
// from these, e.g. a store id appears once per dish in each category: 3 × 8 = 24.
constexpr int kCategories = 3;
constexpr int kDishes = 8;
constexpr int kStores = 12;

// The text runs of a page, joined, for messages.
QString pageText(const ReportDocument &doc, int page)
{
    QStringList texts;
    for (const ReportDocument::TextRunInfo &run : doc.textRuns(page))
        texts << run.text;
    return texts.join(QLatin1Char(' '));
}

// The outline of a PDF file as poppler reads it: "page title" per entry.
QStringList outlineOf(const QString &pdf, QString *error)
{
    // pdftohtml -xml writes each outline entry as an item element with a page attribute. On a
    // failed start, a timeout after 60 s or a non-zero exit, stderr goes to error and the list is
    // empty. Only the &#39; entity is turned back into an apostrophe.
    QProcess p;
    p.start(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                                          QStringLiteral("-stdout"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    QStringList out;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    for (QRegularExpressionMatchIterator it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << m.captured(1) + QLatin1Char(' ') +
                   m.captured(2).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    }
    return out;
}

} // namespace

class TestDocumentFind : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsAcrossPages_data();
    void countsAcrossPages();
    void nextAndPreviousWalkEveryMatchAndWrap();
    void startPageAndNotFound();
    void sectionsLandWhereTheirFirstLinePrints();
    void sectionsOfTheStoreReport();
    void pdfOutline_data();
    void pdfOutline();
    void pdfWithoutSectionsHasNoOutline();
    void pickedTextIsTabSeparated_data();
    void pickedTextIsTabSeparated();

private:
    // Kept for the whole test case, as the report built in initTestCase may need the install.
    std::unique_ptr<test::TestInstall> m_install;
    // Built once in initTestCase; every test reads the same document, so tests must not change it.
    std::unique_ptr<PreparedReport> m_report;
    // Holds the written PDFs; removed with the test object.
    QTemporaryDir m_dir;
};

// The clock is fixed before the build, so any stamped date and time are the same on every run. The
// report must run to at least five pages for the cross-page checks to mean anything.
void TestDocumentFind::initTestCase()
{
    m_install = std::make_unique<test::TestInstall>();
    setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(14, 5, 9)));
    m_report = std::make_unique<PreparedReport>();
    StoreRowsReport::build(*m_report, kCategories, kDishes, kStores);
    QVERIFY2(m_report->document().pageCount() >= 5,
             qPrintable(QString::number(m_report->document().pageCount())));
}

// firstPage is the page of the first match from page 1; -1 skips that check and 0 goes with no
// match.
void TestDocumentFind::countsAcrossPages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstPage");
    const int pages = m_report->document().pageCount();
    QTest::newRow("store id") << StoreRowsReport::store(4) << kCategories * kDishes << 1;
    QTest::newRow("store id, other case")
        << StoreRowsReport::store(4).toLower() << kCategories * kDishes << 1;
    // S10, S11 and S12 of every dish.
    QTest::newRow("part of a store id") << QStringLiteral("S1") << 3 * kCategories * kDishes << 1;
    // Matching ignores case; a dish name appears once in each category, so 3 times.
    QTest::newRow("Latin dish name, other case") << QStringLiteral("o'NEIL rice") << kCategories << 1;
    QTest::newRow("Chinese dish name") << QStringLiteral("牛肉麵") << kDishes - 1 << 1;
    // The dish appears once, so its page is not pinned.
    QTest::newRow("one dish") << StoreRowsReport::dish(2, 5) << 1 << -1;
    // The title stamped on every page is text of the page too.
    QTest::newRow("stamped title") << QStringLiteral("進銷存日報") << pages << 1;
    // The footer reads 頁次:page/total, so searching with the last page number and a slash matches
    // only the footer of the last page.
    QTest::newRow("page footer") << QStringLiteral("頁次:%1/").arg(pages) << 1 << pages;
    QTest::newRow("nowhere") << QStringLiteral("找不到的字") << 0 << 0;
    // The store and the price sit in neighbouring cells; a match does not join two runs, so there
    // is none.
    QTest::newRow("across two cells") << StoreRowsReport::store(0) + StoreRowsReport::price(0, 0) << 0 << 0;
}

// The total from count() must equal the sum of the per-page matches. Each match must cut out
// exactly the searched text, ignoring case. The first match from page 1 must have ordinal 1.
void TestDocumentFind::countsAcrossPages()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, firstPage);
    const ReportDocument &doc = m_report->document();
    DocumentSearch search(doc);
    search.setText(text);
    QCOMPARE(search.count(), count);
    int onPages = 0;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        for (const DocumentSearch::Match &m : search.matchesOnPage(p)) {
            ++onPages;
            // The match is the text itself, whatever its case.
            const DisplayPage::Run &run = doc.displayPage(p).runs[size_t(m.run)];
            const QString found = doc.displayPage(p).strings[run.str].mid(run.off + m.from, m.length);
            QVERIFY2(found.compare(text, Qt::CaseInsensitive) == 0, qPrintable(found));
        }
    }
    QCOMPARE(onPages, count);
    const std::optional<DocumentSearch::Match> first = search.next(std::nullopt, 1);
    QCOMPARE(first.has_value(), count > 0);
    if (first && firstPage > 0)
        QCOMPARE(first->page, firstPage);
    if (first)
        QCOMPARE(search.ordinal(*first), 1);
}

// Walks n matches with next, checking that ordinals rise by one and that the order is by page,
// then by run. The step after the last match must wrap to the first, and previous must walk the
// same list backwards.
void TestDocumentFind::nextAndPreviousWalkEveryMatchAndWrap()
{
    const ReportDocument &doc = m_report->document();
    DocumentSearch search(doc);
    search.setText(StoreRowsReport::store(6));
    const int n = search.count();
    QCOMPARE(n, kCategories * kDishes);
    std::vector<DocumentSearch::Match> walked;
    std::optional<DocumentSearch::Match> m = search.next(std::nullopt, 1);
    // Bounded by n, so a wrapping next cannot loop for ever.
    for (int i = 0; i < n && m; ++i) {
        walked.push_back(*m);
        QCOMPARE(search.ordinal(*m), i + 1);
        m = search.next(m);
    }
    QCOMPARE(int(walked.size()), n);
    // Without matches on more than one page the wrap and order checks would prove little.
    QVERIFY2(walked.back().page > walked.front().page, "the matches lie on more than one page");
    for (size_t i = 1; i < walked.size(); ++i)
        QVERIFY2(
            walked[i].page > walked[i - 1].page ||
                (walked[i].page == walked[i - 1].page && walked[i].run > walked[i - 1].run),
            qPrintable(
                QStringLiteral("match %1 on page %2 run %3").arg(i).arg(walked[i].page).arg(walked[i].run)));
    // After the last comes the first again; before the first, the last.
    QVERIFY(m.has_value());
    QCOMPARE(*m, walked.front());
    QCOMPARE(*search.previous(walked.front()), walked.back());
    for (size_t i = walked.size() - 1; i > 0; --i)
        QCOMPARE(*search.previous(walked[i]), walked[i - 1]);

    // A text found once: next and previous stay on it.
    search.setText(StoreRowsReport::dish(1, 3));
    // Starting on the last page still reaches the only match by going round.
    const std::optional<DocumentSearch::Match> only = search.next(std::nullopt, doc.pageCount());
    QVERIFY(only.has_value());
    QCOMPARE(*search.next(only), *only);
    QCOMPARE(*search.previous(only), *only);
}

void TestDocumentFind::startPageAndNotFound()
{
    const ReportDocument &doc = m_report->document();
    DocumentSearch search(doc);
    const int pages = doc.pageCount();
    // From the middle on; what lies only before the start page is found by
    // going round.
    search.setText(StoreRowsReport::store(0));
    // The search starts on the start page itself; with integer halving, 7 pages start it at page
    // 3.
    const std::optional<DocumentSearch::Match> fromMiddle = search.next(std::nullopt, pages / 2);
    QVERIFY(fromMiddle.has_value());
    QVERIFY2(fromMiddle->page >= pages / 2, qPrintable(QString::number(fromMiddle->page)));
    search.setText(StoreRowsReport::category(0));
    const std::optional<DocumentSearch::Match> wrapped = search.next(std::nullopt, pages);
    QVERIFY(wrapped.has_value());
    QCOMPARE(wrapped->page, 1);
    // previous starting on page 1 also looks at page 1 itself first.
    const std::optional<DocumentSearch::Match> back = search.previous(std::nullopt, 1);
    QVERIFY(back.has_value());
    QCOMPARE(back->page, 1);

    search.setText(QStringLiteral("不在報表裡"));
    QVERIFY(!search.next(std::nullopt, 1));
    QVERIFY(!search.previous(std::nullopt, pages));
    QCOMPARE(search.count(), 0);
    // Empty text matches nothing rather than everything.
    search.setText(QString());
    QVERIFY(!search.next(std::nullopt, 1));
    QCOMPARE(search.count(), 0);

    // A document built anew is searched anew.
    PreparedReport other;
    StoreRowsReport::build(other, 1, 2, 3);
    DocumentSearch again(other.document());
    again.setText(StoreRowsReport::store(2));
    QCOMPARE(again.count(), 2);
    StoreRowsReport::build(other, 1, 4, 3);
    QCOMPARE(again.count(), 4);
}

// Each of the 120 lines is preceded by its own section. The checks are: the section's page holds
// its line; the section top lies less than 400 units above the line's baseline; on each new page
// the top sits near the top margin. Every line starts a section, so every page break falls at one:
// breaks = pages − 1.
void TestDocumentFind::sectionsLandWhereTheirFirstLinePrints()
{
    // A section named just before a line that no longer fits on the page
    // starts on the next page, where that line prints.
    ReportDocument doc;
    doc.startDoc();
    doc.setFontSize(14);
    for (int i = 0; i < 120; ++i) {
        doc.markSection(QStringLiteral("第%1節").arg(i));
        doc.paragraph(QStringLiteral("第%1行").arg(i));
    }
    doc.endDoc();
    QVERIFY(doc.pageCount() >= 3);
    const std::vector<ReportDocument::Section> sections = doc.sections();
    QCOMPARE(int(sections.size()), 120);
    int breaks = 0;
    for (int i = 0; i < 120; ++i) {
        const ReportDocument::Section &s = sections[size_t(i)];
        QCOMPARE(s.title, QStringLiteral("第%1節").arg(i));
        const QString line = QStringLiteral("第%1行").arg(i);
        bool found = false;
        for (const ReportDocument::TextRunInfo &run : doc.textRuns(s.page)) {
            if (run.text == line) {
                found = true;
                QVERIFY2(
                    s.top < run.baseline && s.top > run.baseline - 400,
                    qPrintable(
                        QStringLiteral("%1: top %2, baseline %3").arg(line).arg(s.top).arg(run.baseline)));
            }
        }
        QVERIFY2(found,
                 qPrintable(line + QStringLiteral(" not on page %1: ").arg(s.page) + pageText(doc, s.page)));
        if (i > 0 && s.page != sections[size_t(i - 1)].page) {
            ++breaks;
            QVERIFY2(s.top < doc.marginTop() + 400, qPrintable(QString::number(s.top)));
        }
    }
    QCOMPARE(breaks, doc.pageCount() - 1);
    // A new document forgets the old sections.
    doc.startDoc();
    QVERIFY(doc.sections().empty());
}

// One section per category, each on the page where the category name first prints.
void TestDocumentFind::sectionsOfTheStoreReport()
{
    const ReportDocument &doc = m_report->document();
    const std::vector<ReportDocument::Section> sections = doc.sections();
    QCOMPARE(int(sections.size()), kCategories);
    for (int c = 0; c < kCategories; ++c) {
        const ReportDocument::Section &s = sections[size_t(c)];
        QCOMPARE(s.title, StoreRowsReport::category(c));
        DocumentSearch search(doc);
        search.setText(StoreRowsReport::category(c));
        const std::optional<DocumentSearch::Match> printed = search.next(std::nullopt, 1);
        QVERIFY(printed.has_value());
        QCOMPARE(s.page, printed->page);
    }
    QVERIFY2(sections.back().page > 1, "the categories are spread over the pages");
}

// last = 0 means up to the last page.
void TestDocumentFind::pdfOutline_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const int pages = m_report->document().pageCount();
    QTest::newRow("whole report") << 1 << 0;
    QTest::newRow("from page 2") << 2 << 0;
    QTest::newRow("the last page") << pages << pages;
}

// Sections outside the written range are left out, and page numbers count from the first written
// page, e.g. from page 2 a section on page 3 is listed as page 2. pdfinfo and pdftotext are used
// as well.
void TestDocumentFind::pdfOutline()
{
    QFETCH(int, first);
    QFETCH(int, last);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftohtml")).isEmpty())
        QSKIP("pdftohtml (poppler-utils) is not installed");
    const ReportDocument &doc = m_report->document();
    const QString pdf = m_dir.filePath(QStringLiteral("outline-%1-%2.pdf").arg(first).arg(last));
    m_report->writePdf(pdf, first, last);
    const int end = last > 0 ? last : doc.pageCount();
    QStringList expected;
    for (const ReportDocument::Section &s : doc.sections()) {
        if (s.page >= first && s.page <= end)
            expected << QString::number(s.page - first + 1) + QLatin1Char(' ') + s.title;
    }
    QString error;
    QCOMPARE(outlineOf(pdf, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The pages are the ones Qt wrote: every one there, with its text.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // The file must hold end − first + 1 pages.
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(end - first + 1))),
             qPrintable(infoText));
    QVERIFY2(info.readAllStandardError().isEmpty(), "pdfinfo found nothing to complain about");
    QProcess text;
    // -f starts at the file's last page. Its footer keeps the report's own numbering, e.g. pages 2
    // to 6 of 6 end with 頁次:6/6.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(end - first + 1), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString lastPage = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(lastPage.contains(QStringLiteral("頁次:%1/%2").arg(end).arg(doc.pageCount())),
             qPrintable(lastPage));
}

// A document with no marked sections makes a PDF with no outline entries and no pdftohtml error.
void TestDocumentFind::pdfWithoutSectionsHasNoOutline()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftohtml")).isEmpty())
        QSKIP("pdftohtml (poppler-utils) is not installed");
    ReportDocument doc;
    doc.startDoc();
    doc.paragraph(QStringLiteral("沒有目錄的報表"));
    doc.endDoc();
    const QString pdf = m_dir.filePath(QStringLiteral("plain.pdf"));
    doc.writePdf(pdf);
    QString error;
    QCOMPARE(outlineOf(pdf, &error), QStringList());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDocumentFind::pickedTextIsTabSeparated_data()
{
    QTest::addColumn<int>("fromRow"); // data rows from 0, on page 1
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("fromColumn"); // of the five columns
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<QString>("expected");
    const QString p00 = StoreRowsReport::price(0, 0);
    // Quantity of category 0, dish 0 at store s.
    auto q = [](int s) { return StoreRowsReport::quantity(0, 0, s); };
    QTest::newRow("a whole row") << 0 << 0 << 0 << 4
                                 << QStringLiteral("麵食\tO'Neil Rice\tS01\t%1\t%2").arg(p00, q(0));
    // On the second row the category and dish cells print empty, yet their tabs keep the columns
    // aligned.
    QTest::newRow("two rows, empty cells keep their tabs")
        << 0 << 1 << 0 << 4
        << QStringLiteral("麵食\tO'Neil Rice\tS01\t%1\t%2\n\t\tS02\t%1\t%3").arg(p00, q(0), q(1));
    QTest::newRow("a column") << 0 << 2 << 2 << 2 << QStringLiteral("S01\nS02\nS03");
    QTest::newRow("one cell") << 1 << 1 << 4 << 4 << q(1);
    QTest::newRow("two right cells") << 2 << 2 << 3 << 4 << QStringLiteral("%1\t%2").arg(p00, q(2));
}

// A rectangle is marked over the chosen cells on page 1 and the picked text is compared as
// tab-separated rows.
void TestDocumentFind::pickedTextIsTabSeparated()
{
    QFETCH(int, fromRow);
    QFETCH(int, toRow);
    QFETCH(int, fromColumn);
    QFETCH(int, toColumn);
    QFETCH(QString, expected);
    const ReportDocument &doc = m_report->document();
    const std::vector<ReportDocument::GridInfo> grids = doc.grids(1);
    QVERIFY(!grids.empty());
    const ReportDocument::GridInfo &g = grids.front();
    // xs holds the column edges, one more than the columns; ys holds the row edges.
    QCOMPARE(int(g.xs.size()), StoreRowsReport::kColumns + 1);
    // Row 0 of the grid is the caption; a rectangle inside the cells marked.
    const QRect area(QPoint(g.xs[size_t(fromColumn)] + 30, g.ys[size_t(fromRow + 1)] + 30),
                     QPoint(g.xs[size_t(toColumn + 1)] - 30, g.ys[size_t(toRow + 2)] - 30));
    const std::vector<int> runs = PageTextPicker::runsIn(doc, 1, area);
    QCOMPARE(PageTextPicker::text(doc, 1, runs), expected);
    // A 50 × 50 square at the page corner holds no text runs.
    QVERIFY(PageTextPicker::runsIn(doc, 1, QRect(0, 0, 50, 50)).empty());
}

QTEST_MAIN(TestDocumentFind)
#include "tst_documentfind.moc"
