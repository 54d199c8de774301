/*
 * Generates a store-grouped report of any size into a PreparedReport. Every cell is computed from
 * its category, dish and store indices, so a test can rebuild the expected text of any row. build
 * sets the letterhead, header and program id and resets the page to five columns. It then writes a
 * caption row and one table row per category, dish and store to the document, and adds the same
 * text as a line to the report.
 */
#include "StoreRowsReport.h"

#include "output/PreparedReport.h"
#include "output/ReportDocument.h"

#include <QColor>
#include <QStringList>

namespace hof::test {

namespace {
const QStringList kCategories = {QStringLiteral("麵食"), QStringLiteral("飯類"), QStringLiteral("飲料"),
                                 QStringLiteral("點心"), QStringLiteral("湯品")};
const QStringList kDishes = {QStringLiteral("牛肉麵"), QStringLiteral("滷肉飯"), QStringLiteral("珍珠奶茶"),
                             QStringLiteral("小籠包"), QStringLiteral("酸辣湯")};
} // namespace

QString StoreRowsReport::category(int c)
{
    // Names repeat after five categories and then carry the index: category 5 is the first name
    // followed by "5", and category 0 is the name alone.
    return kCategories.at(c % kCategories.size()) +
           (c >= kCategories.size() ? QString::number(c) : QString());
}

QString StoreRowsReport::dish(int c, int d)
{
    if (d == 0)
        return QStringLiteral("O'Neil Rice");
    // For category 1 and dish 2 this gives the second name plus "102"; the number stays unique per
    // category while dishes stay under 100.
    return kDishes.at(c % kDishes.size()) + QString::number(c * 100 + d);
}

QString StoreRowsReport::store(int s)
{
    // Padded to two digits: store 0 is "S01" and store 11 is "S12"; store 99 and up get three
    // digits, as in "S100".
    return QStringLiteral("S%1").arg(s + 1, 2, 10, QLatin1Char('0'));
}

QString StoreRowsReport::price(int c, int d)
{
    // Always between 30 and 119; for c 1 and d 2 this gives 30 + 13 = 43.
    return QString::number(30 + (c * 7 + d * 3) % 90);
}

QString StoreRowsReport::quantity(int c, int d, int s)
{
    // Always between 0 and 39; for c 1, d 2 and s 3 this gives (31 + 34 + 15) % 40 = 0.
    return QString::number((c * 31 + d * 17 + s * 5) % 40);
}

void StoreRowsReport::build(PreparedReport &report, int categories, int dishes, int stores)
{
    report.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    report.fvHeader = QStringLiteral("分店進銷存日報表");
    report.fvProgID = QStringLiteral("HOF0318");
    report.ResetPage(kColumns);
    ReportDocument &doc = report.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QString format = QStringLiteral("<1400|<2000|^800|>800|>800;");
    const QString caption = QStringLiteral("類別|項目名稱|分店|單價|數量");
    // The caption is added first as a row of its own with a colour argument; each data row below
    // passes it as its caption.
    doc.addTable(format, QString(), caption, QColor(), vbColor(0x0000FFFF), true);
    report.AddFGLine(caption);
    for (int c = 0; c < categories; ++c) {
        for (int d = 0; d < dishes; ++d) {
            for (int s = 0; s < stores; ++s) {
                // A category's name and section mark appear only on its first dish's first store
                // row, and a dish name only on that dish's first store row, leaving the cells
                // below blank.
                const bool first = d == 0 && s == 0;
                if (first)
                    doc.markSection(category(c));
                const QString line = (first ? category(c) : QString()) + QLatin1Char('|') +
                                     (s == 0 ? dish(c, d) : QString()) + QLatin1Char('|') + store(s) +
                                     QLatin1Char('|') + price(c, d) + QLatin1Char('|') + quantity(c, d, s) +
                                     QLatin1Char(';');
                doc.addTable(format, caption, line, QColor(), QColor(), true);
                report.AddFGLine(line);
            }
        }
    }
    doc.endDoc();
}

} // namespace hof::test
