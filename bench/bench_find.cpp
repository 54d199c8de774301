// Finding a text in the preview of a report of about 3,000 pages, store
// rows as the period reports print them (a dish, its row for each of 30
// stores): how long from typing a store id into the find bar until its
// first match is shown (found, page turned, marked and painted), how long
// counting every match takes, and what the search keeps beside the
// document, against the document's own display lists.
//
//   bench_find                  3,000 pages, 7 runs
//   bench_find --pages N --runs K

#include "output/DisplayPage.h"
#include "output/DocumentSearch.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ui/PageView.h"
#include "output/ui/frmPrint.h"

#include "BenchFigures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hof;
using namespace hof::bench;

namespace {

constexpr int kStores = 30;

QString storeId(int s)
{
    return QStringLiteral("S%1").arg(s + 1, 3, 10, QLatin1Char('0'));
}

QString dishName(int d)
{
    static const QStringList names = {QStringLiteral("紅燒牛肉麵"), QStringLiteral("滷肉飯"),
                                      QStringLiteral("排骨便當"),   QStringLiteral("珍珠奶茶"),
                                      QStringLiteral("宮保雞丁"),   QStringLiteral("Caesar Salad")};
    return names.at(d % names.size()) + QString::number(d);
}

// A store-period report of at least `pages` pages, a category every 100
// dishes; gives the number of dishes.
int buildReport(PreparedReport &report, int pages)
{
    report.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    report.fvHeader = QStringLiteral("分店進銷存日報表");
    report.fvProgID = QStringLiteral("HOF0318");
    report.ResetPage(20);
    ReportDocument &doc = report.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format =
        QStringLiteral("<1000|<1800|^700|>600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>"
                       "600|>700|>600|>700|>600;");
    const QString caption = QStringLiteral("類別|項目名稱|分店|單價|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|"
                                           "金額|招待|銷售|庫存|金額|盤盈虧|備註");
    doc.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    int d = 0;
    for (; doc.pageCount() < pages; ++d) {
        if (d % 100 == 0)
            doc.markSection(QStringLiteral("類別%1").arg(d / 100));
        for (int s = 0; s < kStores; ++s) {
            QString line = (d % 100 == 0 && s == 0 ? QStringLiteral("類別%1").arg(d / 100) : QString()) +
                           QLatin1Char('|') + (s == 0 ? dishName(d) : QString()) + QLatin1Char('|') +
                           storeId(s);
            for (int c = 0; c < 15; ++c)
                line += QLatin1Char('|') + QString::number((d * 31 + s * 7 + c * 13) % 997);
            line += QLatin1String("|;");
            doc.addTable(format, caption, line, QColor(), QColor(), true);
        }
    }
    doc.endDoc();
    return d;
}

// Bytes the display lists of the document hold: strings, runs, fills, grids.
qint64 documentBytes(const ReportDocument &doc)
{
    qint64 bytes = 0;
    for (int p = 1; p <= doc.pageCount(); ++p) {
        const DisplayPage &pg = doc.displayPage(p);
        bytes += qint64(sizeof(DisplayPage));
        bytes += qint64(pg.strings.capacity() * sizeof(QString));
        for (const QString &s : pg.strings)
            bytes += qint64(s.capacity()) * 2 + 24; // text and its shared header
        bytes += qint64(pg.runs.capacity() * sizeof(DisplayPage::Run));
        bytes += qint64(pg.fills.capacity() * sizeof(DisplayPage::Fill));
        bytes += qint64(pg.grids.capacity() * sizeof(DisplayPage::Grid));
        for (const DisplayPage::Grid &g : pg.grids)
            bytes += qint64((g.xs.capacity() + g.ys.capacity()) * sizeof(int));
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    WindowBenchApp app(argc, argv);
    const QStringList args = app.arguments();
    int pages = countOption(args, QStringLiteral("--pages"), 3000);
    const int runs = countOption(args, QStringLiteral("--runs"), 7);

    frmPrint *window = frmPrint::instance();
    const int dishes = buildReport(window->preview(), pages);
    const ReportDocument &doc = window->preview().document();
    pages = doc.pageCount();
    window->showPreview();
    QApplication::processEvents();

    const QString store = storeId(16);
    // The footer of the last page is printed nowhere else.
    const QString lastFooter = QStringLiteral("頁次:%1/%1").arg(pages);
    std::printf(
        "Find in the preview, offscreen, %d pages (%d dishes x %d stores); milliseconds over %d runs\n",
        pages, dishes, kStores, runs);
    std::printf("  %-46s %9s %9s %9s\n", "", "min", "median", "max");

    std::vector<double> firstNear, firstFar, counted, next;
    int total = 0;
    for (int i = 0; i < runs; ++i) {
        window->cmdFirst_Click();
        window->txtFind->clear();
        QApplication::processEvents();
        // Typed as one paste: the first match is found, marked and painted
        // before control returns; the count follows from the event loop.
        firstNear.push_back(timedMs([&] {
            window->txtFind->setText(store);
            window->vsp->repaint();
        }));
        counted.push_back(timedMs([&] { QApplication::processEvents(); }));
        if (window->lblFind->text().isEmpty()) {
            std::fprintf(stderr, "no count shown\n");
            return 1;
        }
        next.push_back(timedMs([&] {
            window->findNext();
            window->vsp->repaint();
        }));
        window->cmdFirst_Click();
        window->txtFind->clear();
        QApplication::processEvents();
        firstFar.push_back(timedMs([&] {
            window->txtFind->setText(lastFooter);
            window->vsp->repaint();
        }));
        QApplication::processEvents();
        if (window->vsp->page() != pages) {
            std::fprintf(stderr, "the last dish was not found on the last page (page %d)\n",
                         window->vsp->page());
            return 1;
        }
        DocumentSearch search(doc);
        search.setText(store);
        total = search.count();
    }
    printRange("store id: first match shown (page 1)", firstNear, 46);
    printRange("store id: all matches counted", counted, 46);
    printRange("store id: next match shown", next, 46);
    printRange("text on the last page only: first match shown", firstFar, 46);
    std::printf("  %s found %d times (one per dish)\n", qPrintable(store), total);
    const qint64 docBytes = documentBytes(doc);
    const qint64 indexBytes = qint64(pages) * qint64(sizeof(int));
    std::printf("  document display lists: %.1f MB; kept by the search: %lld bytes (%.3f %%)\n",
                double(docBytes) / 1e6, static_cast<long long>(indexBytes),
                100.0 * double(indexBytes) / double(docBytes));
    return total == dishes ? 0 : 1;
}
