/*
 * Supplies a fixed table format, a caption, deterministic row text and one build routine for the
 * benchmarks. buildReport drives a PreparedReport and its ReportDocument through a single startDoc
 * to endDoc pass. Each printed line goes both to the document and, through AddFGLine, to the
 * export list. The rows come from rowText, which draws on itemNames.
 */
#pragma once

// The sample report the benchmarks lay out: rows as the single-day store
// report prints them (landscape, 8 point, 17 columns, a yellow caption row
// opening the table and repeated on continuation pages), with the export
// list filled line by line as the report does.

#include "output/PreparedReport.h"
#include "output/ReportDocument.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace hof::bench {

// Seventeen column specifications separated by '|' and ended by ';'. Each one is an alignment sign
// followed by a width: the first column is '<', every other column is '>'.
inline const QString kFormat =
    QStringLiteral("<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|>700;");
// Seventeen fields, one per kFormat column, with no ';' at the end. buildReport passes it as a
// row's text for the opening row, then as the heading of every later row.
inline const QString kCaption = QStringLiteral(
    "項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|庫存|金額|盤盈虧");

inline const QStringList &itemNames()
{
    // Built once, on the first call. rowText picks from these twelve names by index modulo the
    // list size.
    static const QStringList names = {
        QStringLiteral("紅燒牛肉麵"),
        QStringLiteral("滷肉飯"),
        QStringLiteral("排骨便當"),
        QStringLiteral("珍珠奶茶"),
        QStringLiteral("宮保雞丁"),
        QStringLiteral("麻婆豆腐"),
        QStringLiteral("蔥油餅"),
        QStringLiteral("小籠包(8入)"),
        QStringLiteral("酸辣湯"),
        QStringLiteral("蚵仔煎"),
        QStringLiteral("招牌三杯雞特餐(大)"),
        QStringLiteral("Caesar Salad"),
    };
    return names;
}

// Gives the same line for the same i, so runs and builds lay out identical content. Example for i
// = 7: the name "小籠包(8入)" gets "7" appended because 7 % 7 == 0. base is 259 and price is 70, so
// the first two values are 19 and 1330.
inline QString rowText(int i)
{
    QString line = itemNames().at(i % itemNames().size());
    if (i % 7 == 0)
        line += QString::number(i);
    const int base = (i * 37) % 500;
    const double price = 35 + (i % 9) * 5;
    // One label plus these 16 values makes the 17 columns kFormat expects. The last value, (i % 5)
    // - 2, runs from -2 to 2, so negative figures occur.
    const int values[16] = {base % 20,
                            int(price * (base % 20)),
                            base % 50,
                            int(price * (base % 50)),
                            i % 3,
                            i % 2,
                            i % 4,
                            base % 5,
                            int(price * (base % 5)),
                            i % 2,
                            int(price * (i % 2)),
                            base % 40,
                            int(price * (base % 40) * 0.95),
                            base % 11,
                            int(price * (base % 11)),
                            (i % 5) - 2};
    for (int v : values) {
        line += QLatin1Char('|');
        line += QString::number(v);
    }
    // The ';' closes the row, matching the row separator buildReport sets before any table is
    // added.
    line += QLatin1Char(';');
    return line;
}

// Fills the preview as the single-day report's print step does.
inline void buildReport(PreparedReport &preview, int rows)
{
    preview.setLetterhead({QStringLiteral("好吃餐飲股份有限公司"), QString()});
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &doc = preview.document();
    doc.setOrientation(QPageLayout::Landscape);
    doc.startDoc();
    preview.AddFGLine(preview.fvHeader);
    preview.AddFGLine(QString());
    doc.setFontBold(false);
    doc.setTextAlign(ReportDocument::taLeftTop);
    doc.setFontSize(12);
    const QString stores = QStringLiteral("分店：A001,A002,B010");
    doc.paragraph(stores);
    preview.AddFGLine(stores);
    const QString date = QStringLiteral("盤點日期：113/05/20");
    doc.paragraph(date);
    preview.AddFGLine(date);
    preview.AddFGLine(QString());
    doc.setCurrentY(doc.currentY() + 300);
    doc.setFontSize(8);
    doc.setTextAlign(ReportDocument::taCenterTop);
    // Must come before the first addTable, because kFormat, kCaption and every row are split on
    // these two characters.
    doc.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QColor yellow = vbColor(0x0000FFFF);
    // The caption goes in as the row itself, with an empty heading and yellow in the fifth
    // argument. Data rows instead pass it as the heading, with yellow in the fourth argument.
    doc.addTable(kFormat, QString(), kCaption, QColor(), yellow, true);
    preview.AddFGLine(kCaption);
    // Affects only the rows added after this call, not the caption row above.
    doc.setTableBorder(ReportDocument::tbAll);
    for (int i = 0; i < rows; ++i) {
        const QString line = rowText(i);
        doc.addTable(kFormat, kCaption, line, yellow, QColor(), true);
        preview.AddFGLine(line);
    }
    // A fixed line that is not summed from the generated rows, so it does not change with the row
    // count.
    const QString total =
        QStringLiteral("合計|2150|80125|4380|160320|96|48|120|88|3240|41|1535|3920|141880|1012|37450|-12;");
    doc.addTable(kFormat, kCaption, total, yellow, QColor(), true);
    preview.AddFGLine(total);
    preview.AddFGLine(QString());
    doc.setCurrentY(doc.currentY() + 200);
    doc.setFontSize(14);
    const QString rate = QStringLiteral("報廢耗損率：2.01%");
    doc.paragraph(rate);
    preview.AddFGLine(rate);
    doc.endDoc();
}

} // namespace hof::bench
