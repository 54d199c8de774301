// Layout and PDF speed of the report document, against QTextDocument
// printing the same rows as an HTML table.
//
//   bench_document                 the figures for 5,000, 20,000 and 80,000 rows
//   bench_document --rows N        one size only
//   bench_document --sample FILE   writes a sample single-day report as PDF
//                                  (a few hundred rows, to look at)
//
// The rows are laid out as the single-day store report does it: landscape,
// 8 point, 17 columns, a yellow caption row opening the table and every row
// added with the caption as the heading repeated on continuation pages.
// QTextDocument is much slower, so it gets fewer rows (500 and 2,000) and
// its speed is compared per page.

#include "foundation/Globals.h"
#include "foundation/Clock.h"
#include "foundation/GridModel.h"
#include "output/ReportDocument.h"
#include "output/ReportFonts.h"
#include "output/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

using namespace hof;

namespace {

const QString kFormat =
    QStringLiteral("<1600|>600|>700|>600|>700|>600|>600|>600|>600|>700|>600|>700|>700|>800|>700|>700|>700;");
const QString kCaption = QStringLiteral(
    "項目名稱|上期|金額|進貨|金額|轉入|轉出|試吃|報廢|金額|招待|金額|銷售|金額|庫存|金額|盤盈虧");

const QStringList &itemNames()
{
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

QString rowText(int i)
{
    QString line = itemNames().at(i % itemNames().size());
    if (i % 7 == 0)
        line += QString::number(i);
    const int base = (i * 37) % 500;
    const double price = 35 + (i % 9) * 5;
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
    line += QLatin1Char(';');
    return line;
}

// Fills the preview as the single-day report's print step does.
void buildReport(ReportPreview &preview, int rows)
{
    preview.fvHeader = QStringLiteral("分店進銷存日報表");
    preview.fvProgID = QStringLiteral("HOF0318");
    preview.ResetPage(20);
    ReportDocument &vsp = preview.vsp();
    vsp.setOrientation(QPageLayout::Landscape);
    vsp.startDoc();
    preview.AddFGLine(preview.fvHeader);
    preview.AddFGLine(QString());
    vsp.setFontBold(false);
    vsp.setTextAlign(ReportDocument::taLeftTop);
    vsp.setFontSize(12);
    const QString stores = QStringLiteral("分店：A001,A002,B010");
    vsp.paragraph(stores);
    preview.AddFGLine(stores);
    const QString date = QStringLiteral("盤點日期：113/05/20");
    vsp.paragraph(date);
    preview.AddFGLine(date);
    preview.AddFGLine(QString());
    vsp.setCurrentY(vsp.currentY() + 300);
    vsp.setFontSize(8);
    vsp.setTextAlign(ReportDocument::taCenterTop);
    vsp.setTableSeparators(QLatin1Char('|'), QLatin1Char(';'));
    const QColor yellow = vbColor(0x0000FFFF);
    vsp.addTable(kFormat, QString(), kCaption, QColor(), yellow, true);
    preview.AddFGLine(kCaption);
    vsp.setTableBorder(ReportDocument::tbAll);
    for (int i = 0; i < rows; ++i) {
        const QString line = rowText(i);
        vsp.addTable(kFormat, kCaption, line, yellow, QColor(), true);
        preview.AddFGLine(line);
    }
    const QString total =
        QStringLiteral("合計|2150|80125|4380|160320|96|48|120|88|3240|41|1535|3920|141880|1012|37450|-12;");
    vsp.addTable(kFormat, kCaption, total, yellow, QColor(), true);
    preview.AddFGLine(total);
    preview.AddFGLine(QString());
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(14);
    const QString rate = QStringLiteral("報廢耗損率：2.01%");
    vsp.paragraph(rate);
    preview.AddFGLine(rate);
    vsp.endDoc();
}

QString htmlFor(int rows)
{
    QString html;
    html.reserve(rows * 200);
    html += QStringLiteral(
        "<html><body style=\"font-family:'AR PL UKai TW'; font-size:8pt\">"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr style=\"background:#ffff00\">");
    for (const QString &c : kCaption.split(QLatin1Char('|')))
        html += QStringLiteral("<th>") + c + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (int i = 0; i < rows; ++i) {
        QString line = rowText(i);
        line.chop(1);
        html += QStringLiteral("<tr>");
        const QStringList cells = line.split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            html += (c == 0 ? QStringLiteral("<td>") : QStringLiteral("<td align=\"right\">")) + cells[c] +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

// The machine is shared: processor time says more than the wall clock.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().count("/Type /Page\n"));
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Figures
{
    int pages = 0;
    double layoutMs = 0;
    double pdfMs = 0;
    double layoutCpuMs = 0;
    double pdfCpuMs = 0;
};

Figures runDocument(int rows, const QString &pdfPath)
{
    ReportPreview preview;
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    buildReport(preview, rows);
    Figures f;
    f.layoutMs = double(t.nsecsElapsed()) / 1e6;
    f.layoutCpuMs = cpuMs() - cpu;
    f.pages = preview.vsp().pageCount();
    t.restart();
    cpu = cpuMs();
    preview.writePdf(pdfPath);
    f.pdfMs = double(t.nsecsElapsed()) / 1e6;
    f.pdfCpuMs = cpuMs() - cpu;
    return f;
}

struct TextDocFigures
{
    int pages = 0;
    double ms = 0;
    double cpuMs = 0;
};

TextDocFigures runTextDocument(int rows, const QString &pdfPath)
{
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    QTextDocument doc;
    doc.setHtml(htmlFor(rows));
    QPdfWriter writer(pdfPath);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(12, 21, 12, 18), QPageLayout::Millimeter));
    doc.print(&writer);
    TextDocFigures f;
    f.ms = double(t.nsecsElapsed()) / 1e6;
    f.cpuMs = cpuMs() - cpu;
    f.pages = pdfPageCount(pdfPath);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReportFonts::install();
    gsCustName = QStringLiteral("好吃餐飲股份有限公司");

    QStringList args = app.arguments();
    const qsizetype sample = args.indexOf(QStringLiteral("--sample"));
    if (sample >= 0 && sample + 1 < args.size()) {
        ReportPreview preview;
        buildReport(preview, args.value(sample + 2, QStringLiteral("120")).toInt());
        preview.writePdf(args.at(sample + 1));
        std::printf("%d pages written to %s\n", preview.vsp().pageCount(), qPrintable(args.at(sample + 1)));
        return 0;
    }
    QList<int> sizes = {5000, 20000, 80000};
    const qsizetype only = args.indexOf(QStringLiteral("--rows"));
    if (only >= 0 && only + 1 < args.size())
        sizes = {args.at(only + 1).toInt()};

    QTemporaryDir dir;
    std::printf("Report document (single-day report layout, landscape A4, 8 pt, 17 columns)\n");
    std::printf("%-8s %6s %11s %11s %11s %11s %9s %9s %8s %8s\n", "rows", "pages", "layout ms", "pdf ms",
                "layout cpu", "pdf cpu", "pages/s", "pg/s cpu", "pdf MB", "peak MB");
    double worstPagesPerCpuSecond = 1e12;
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("doc%1.pdf").arg(rows));
        const Figures f = runDocument(rows, path);
        const double pps = f.pages / ((f.layoutMs + f.pdfMs) / 1000.0);
        const double ppsCpu = f.pages / ((f.layoutCpuMs + f.pdfCpuMs) / 1000.0);
        worstPagesPerCpuSecond = std::min(worstPagesPerCpuSecond, ppsCpu);
        std::printf("%-8d %6d %11.1f %11.1f %11.1f %11.1f %9.1f %9.1f %8.1f %8ld\n", rows, f.pages,
                    f.layoutMs, f.pdfMs, f.layoutCpuMs, f.pdfCpuMs, pps, ppsCpu, QFileInfo(path).size() / 1e6,
                    peakRssMb());
        std::fflush(stdout);
        QFile::remove(path);
    }

    std::printf("\nQTextDocument, the same rows as one HTML table (thead repeated), printed to PDF.\n"
                "It is far slower, so it gets fewer rows; the comparison is per page.\n");
    std::printf("%-8s %6s %11s %11s %9s %9s\n", "rows", "pages", "total ms", "total cpu", "pages/s",
                "pg/s cpu");
    QList<int> textSizes = {500, 2000};
    if (only >= 0)
        textSizes = {std::min(sizes.front(), 500)};
    double bestTextPagesPerCpuSecond = 0;
    for (int rows : textSizes) {
        const QString path = dir.filePath(QStringLiteral("text%1.pdf").arg(rows));
        const TextDocFigures f = runTextDocument(rows, path);
        const double pps = f.pages / (f.ms / 1000.0);
        const double ppsCpu = f.pages / (f.cpuMs / 1000.0);
        bestTextPagesPerCpuSecond = std::max(bestTextPagesPerCpuSecond, ppsCpu);
        std::printf("%-8d %6d %11.1f %11.1f %9.1f %9.1f\n", rows, f.pages, f.ms, f.cpuMs, pps, ppsCpu);
        std::fflush(stdout);
    }
    std::printf("\nSlowest report document run against the fastest QTextDocument run, pages per processor\n"
                "second: %.0f against %.1f, %.0f times faster.\n",
                worstPagesPerCpuSecond, bestTextPagesPerCpuSecond,
                worstPagesPerCpuSecond / std::max(1e-9, bestTextPagesPerCpuSecond));
    std::printf("Peak memory of the whole run: %ld MB\n", peakRssMb());
    return 0;
}
