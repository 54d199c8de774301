// Layout and PDF speed of the report document, against QTextDocument
// printing the same rows as an HTML table.
//
//   bench_document                 the figures for 5,000, 20,000 and 80,000 rows,
//                                  then 5,000 again (without the fixed costs
//                                  the first document of a process pays)
//   bench_document --rows N        one size only
//   bench_document --sample FILE   writes a sample single-day report as PDF
//                                  (a few hundred rows, to look at)
//
// The rows are laid out as the single-day store report does it: landscape,
// 8 point, 17 columns, a yellow caption row opening the table and every row
// added with the caption as the heading repeated on continuation pages.
// A minimal raw PDF writer gives the floor for the same pages.
// QTextDocument is much slower, so it gets fewer rows (500 and 2,000) and
// its speed is compared per page.

#include "foundation/Clock.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/HeapSettings.h"
#include "foundation/LocalConfig.h"
#include "output/PreparedReport.h"
#include "output/ReportDocument.h"
#include "output/ReportFonts.h"

#include "SampleReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>

using namespace hof;
using namespace hof::bench;

namespace {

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
    PreparedReport preview;
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    buildReport(preview, rows);
    Figures f;
    f.layoutMs = double(t.nsecsElapsed()) / 1e6;
    f.layoutCpuMs = cpuMs() - cpu;
    f.pages = preview.document().pageCount();
    t.restart();
    cpu = cpuMs();
    preview.writePdf(pdfPath);
    f.pdfMs = double(t.nsecsElapsed()) / 1e6;
    f.pdfCpuMs = cpuMs() - cpu;
    return f;
}

// The floor: a minimal PDF writer that puts the same rows on the same number
// of pages with no layout work at all. Rows stand at a fixed pitch, every
// cell is one text run at its column's left edge, the grid is one line per
// row and column edge, page streams are deflated at zlib level 6, and the
// one font is named but not embedded. Nothing a real report writer can skip
// is missing, so our time over its time says how far from the floor we are.
class RawPdfWriter
{
public:
    explicit RawPdfWriter(QFile &file) : m_file(file) {}

    void write(int rows, int pages)
    {
        QList<int> edges = {0};
        for (const QString &spec : QString(kFormat).remove(QLatin1Char(';')).split(QLatin1Char('|'))) {
            QString w = spec;
            w.remove(0, 1);
            edges.append(edges.back() + w.toInt());
        }
        const QStringList caption = kCaption.split(QLatin1Char('|'));
        const int perPage = (rows + pages - 1) / std::max(1, pages);
        const double pageH = 595, left = 36, top = 60;
        const double pitch = (pageH - top - 50) / (perPage + 1); // one row for the caption
        const double twip = 1.0 / 20;

        out("%PDF-1.4\n");
        // 1 catalog, 2 pages, 3 font, 4 descendant font; pages from 5, two objects each.
        m_offsets.assign(5 + 2 * size_t(pages), 0);
        int row = 0;
        QByteArray content;
        QByteArray packed;
        for (int p = 0; p < pages; ++p) {
            content.clear();
            const double capTop = pageH - top;
            content += "1 1 0 rg " + num(left) + ' ' + num(capTop - pitch) + ' ' + num(edges.back() * twip) +
                       ' ' + num(pitch) + " re f 0 g 0.5 w\n";
            const int n = std::min(perPage, rows - row);
            for (int r = 0; r <= n + 1; ++r) {
                const double y = capTop - r * pitch;
                content += num(left) + ' ' + num(y) + " m " + num(left + edges.back() * twip) + ' ' + num(y) +
                           " l\n";
            }
            for (int e : edges) {
                const double x = left + e * twip;
                content += num(x) + ' ' + num(capTop) + " m " + num(x) + ' ' + num(capTop - (n + 1) * pitch) +
                           " l\n";
            }
            content += "S\nBT /F1 8 Tf\n";
            auto cells = [&](const QStringList &texts, double baseline) {
                for (int c = 0; c < texts.size() && c + 1 < edges.size(); ++c) {
                    content += "1 0 0 1 " + num(left + edges[c] * twip + 3) + ' ' + num(baseline) + " Tm <";
                    for (QChar ch : texts[c])
                        content += QByteArray::number(ch.unicode() | 0x10000, 16).mid(1);
                    content += "> Tj\n";
                }
            };
            cells(caption, capTop - pitch + 2);
            for (int r = 0; r < n; ++r, ++row) {
                QString line = rowText(row);
                line.chop(1);
                cells(line.split(QLatin1Char('|')), capTop - (r + 2) * pitch + 2);
            }
            content += "ET\n";
            uLongf packedLen = compressBound(uLong(content.size()));
            packed.resize(qsizetype(packedLen));
            compress2(reinterpret_cast<Bytef *>(packed.data()), &packedLen,
                      reinterpret_cast<const Bytef *>(content.constData()), uLong(content.size()), 6);
            const int pageObj = 5 + 2 * p;
            begin(pageObj);
            out("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << /Font << /F1 3 0 R >> >> "
                "/Contents " +
                QByteArray::number(pageObj + 1) + " 0 R >>\nendobj\n");
            begin(pageObj + 1);
            out("<< /Length " + QByteArray::number(qulonglong(packedLen)) +
                " /Filter /FlateDecode >>\nstream\n");
            m_file.write(packed.constData(), qint64(packedLen));
            m_pos += qint64(packedLen);
            out("\nendstream\nendobj\n");
        }
        begin(1);
        out("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        begin(2);
        QByteArray kids = "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [";
        for (int p = 0; p < pages; ++p)
            kids += QByteArray::number(5 + 2 * p) + " 0 R ";
        out(kids + "] >>\nendobj\n");
        begin(3);
        out("<< /Type /Font /Subtype /Type0 /BaseFont /AR-PL-UKai-TW /Encoding /Identity-H "
            "/DescendantFonts [4 0 R] >>\nendobj\n");
        begin(4);
        out("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AR-PL-UKai-TW /CIDSystemInfo << /Registry "
            "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>\nendobj\n");
        const qint64 xref = m_pos;
        QByteArray table =
            "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
        for (size_t i = 1; i < m_offsets.size(); ++i)
            table += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
        out(table + "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) +
            " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    }

private:
    static QByteArray num(double v) { return QByteArray::number(v, 'f', 2); }
    void out(const QByteArray &bytes)
    {
        m_file.write(bytes);
        m_pos += bytes.size();
    }
    void begin(int object)
    {
        m_offsets[size_t(object)] = m_pos;
        out(QByteArray::number(object) + " 0 obj\n");
    }

    QFile &m_file;
    qint64 m_pos = 0;
    std::vector<qint64> m_offsets;
};

struct RawFigures
{
    double ms = 0;
    double cpuMs = 0;
};

RawFigures runRawWriter(int rows, int pages, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        RawPdfWriter(file).write(rows, pages);
        file.close();
    }
    return {double(t.nsecsElapsed()) / 1e6, cpuMs() - cpu};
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
    keepHeapWarm(); // as the program does at start
    QApplication app(argc, argv);
    ReportFonts::install();
    LocalConfig config;
    UseLocalConfig(&config);

    QStringList args = app.arguments();
    const qsizetype sample = args.indexOf(QStringLiteral("--sample"));
    if (sample >= 0 && sample + 1 < args.size()) {
        // A fixed print time makes samples of two builds comparable page by page.
        setClockForTesting(QDateTime(QDate(2024, 5, 20), QTime(10, 30, 0)));
        PreparedReport preview;
        buildReport(preview, args.value(sample + 2, QStringLiteral("120")).toInt());
        preview.writePdf(args.at(sample + 1));
        std::printf("%d pages written to %s\n", preview.document().pageCount(),
                    qPrintable(args.at(sample + 1)));
        return 0;
    }
    // The first size comes again at the end: the first document of a
    // process pays the fixed costs (fonts found and opened, glyph metrics,
    // the heap's pages faulted in), the repeat shows the same document
    // without them.
    QList<int> sizes = {5000, 20000, 80000, 5000};
    const qsizetype only = args.indexOf(QStringLiteral("--rows"));
    if (only >= 0 && only + 1 < args.size())
        sizes = {args.at(only + 1).toInt()};

    QTemporaryDir dir;
    std::printf(
        "Report document (single-day report layout, landscape A4, 8 pt, 17 columns), layout and PDF,\n"
        "beside a minimal raw PDF writer putting the same rows on as many pages (x raw: our time\n"
        "over its time, wall clock and processor)\n");
    std::printf("%-8s %6s %11s %11s %11s %11s %9s %9s %8s %8s %9s %9s %7s %7s\n", "rows", "pages",
                "layout ms", "pdf ms", "layout cpu", "pdf cpu", "pages/s", "pg/s cpu", "pdf MB", "peak MB",
                "raw ms", "raw cpu", "x raw", "x rcpu");
    double worstPagesPerCpuSecond = 1e12;
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("doc%1.pdf").arg(rows));
        const Figures f = runDocument(rows, path);
        const double pps = f.pages / ((f.layoutMs + f.pdfMs) / 1000.0);
        const double ppsCpu = f.pages / ((f.layoutCpuMs + f.pdfCpuMs) / 1000.0);
        worstPagesPerCpuSecond = std::min(worstPagesPerCpuSecond, ppsCpu);
        const double pdfMb = QFileInfo(path).size() / 1e6;
        QFile::remove(path);
        const QString rawPath = dir.filePath(QStringLiteral("raw%1.pdf").arg(rows));
        const RawFigures raw = runRawWriter(rows, f.pages, rawPath);
        QFile::remove(rawPath);
        std::printf("%-8d %6d %11.1f %11.1f %11.1f %11.1f %9.1f %9.1f %8.1f %8ld %9.1f %9.1f %7.2f %7.2f\n",
                    rows, f.pages, f.layoutMs, f.pdfMs, f.layoutCpuMs, f.pdfCpuMs, pps, ppsCpu, pdfMb,
                    peakRssMb(), raw.ms, raw.cpuMs, (f.layoutMs + f.pdfMs) / raw.ms,
                    (f.layoutCpuMs + f.pdfCpuMs) / raw.cpuMs);
        std::fflush(stdout);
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
