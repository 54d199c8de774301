/*
 * Opens printers and sends report pages to them: either the system's default printer or, when
 * HOF_PRINT_TO_PDF is set, a PDF file that the document writes itself. defaultPrinter builds a
 * printer set up for the document and print pages it; printerDialog lets the user change the
 * printer before printing, and setPrinterDialog swaps that dialog for a function. Every printer
 * failure is thrown as a Failure with the same error code.
 */
#include "output/ui/ReportPrinter.h"

#include "foundation/Failure.h"
#include "output/ReportDocument.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace hof {

namespace {

// A function-local static, made on first use; it stays empty, and printerDialog shows the real
// dialog, until setPrinterDialog fills it.
ReportPrinter::PrinterDialog &dialogOverride()
{
    static ReportPrinter::PrinterDialog dialog;
    return dialog;
}

// Visual Basic's "Printer error": what the print buttons report.
constexpr int kPrinterError = 482;

// Full page with zero margins puts the printer's origin at the paper's corner, which the painting
// in print relies on. The job name is set only when the PDF properties carry a title.
void setUpForDocument(QPrinter &printer, const ReportDocument &doc)
{
    printer.setFullPage(true);
    printer.setPageSize(doc.pageSize());
    printer.setPageOrientation(doc.orientation());
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!doc.pdfProperties().title.isEmpty())
        printer.setDocName(doc.pdfProperties().title);
}

} // namespace

QString ReportPrinter::pdfOverride()
{
    return qEnvironmentVariable("HOF_PRINT_TO_PDF");
}

QPageSize ReportPrinter::defaultPaper()
{
    // With the PDF override set no printer is queried at all, so the paper is A4 even on a machine
    // that has printers.
    if (pdfOverride().isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            const QPageSize size = info.defaultPageSize();
            if (size.isValid())
                return size;
        }
    }
    return QPageSize(QPageSize::A4);
}

std::unique_ptr<QPrinter> ReportPrinter::defaultPrinter(const ReportDocument &doc)
{
    const QString pdf = pdfOverride();
    std::unique_ptr<QPrinter> printer;
    if (!pdf.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Failure(kPrinterError, QStringLiteral("找不到印表機, 請先設定預設印表機"));
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid())
            throw Failure(kPrinterError, QStringLiteral("印表機無法使用: ") + info.printerName());
    }
    setUpForDocument(*printer, doc);
    return printer;
}

void ReportPrinter::print(const ReportDocument &doc, QPrinter &printer, int first, int last)
{
    const int count = doc.pageCount();
    if (count == 0)
        return;
    // Worked example with 10 pages: first 0 and last 0 print 1..10; first 4 and last 15 print
    // 4..10; first 12 prints nothing.
    if (last <= 0 || last > count)
        last = count;
    first = std::max(1, first);
    if (first > last)
        return;
    // Printing to a file is writing an output file: it goes through the
    // same checked writer as every export, never straight to the name.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        doc.writePdf(printer.outputFileName(), first, last);
        return;
    }
    // print accepts any printer, including one the user changed in printerDialog, so the
    // document's paper, orientation and zero margins are applied here as well as in
    // defaultPrinter.
    setUpForDocument(printer, doc);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(kPrinterError, QStringLiteral("印表機拒絕列印工作: ") + printer.printerName());
    // The printer's resolution turns twips into its dots; the paper's corner
    // is the origin because the printer prints the full page.
    const double scale = printer.resolution() / 1440.0;
    // With scale as resolution over 1440, a 1200 dpi printer gives 0.833 dots per twip, so a
    // 1440-twip inch becomes 1200 dots.
    for (int page = first; page <= last; ++page) {
        // A new sheet is asked for only between pages; the first page goes on the sheet opened by
        // begin. On a refusal the painter is ended before the throw, so the job does not stay
        // open.
        if (page > first && !printer.newPage()) {
            painter.end();
            throw Failure(kPrinterError, QStringLiteral("印表機拒絕列印工作: ") + printer.printerName());
        }
        doc.paintPage(page, &painter, scale);
    }
    const bool ended = painter.end();
    // A job can still fail after every page painted without error, so the result of end and the
    // printer's state afterwards are both checked.
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw Failure(kPrinterError, QStringLiteral("印表機拒絕列印工作: ") + printer.printerName());
}

bool ReportPrinter::printerDialog(QPrinter &printer, int pageCount, QWidget *parent)
{
    if (dialogOverride())
        return dialogOverride()(printer, pageCount, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("指定印表機"));
    // The max keeps a valid 1..1 range even for a document with no pages.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

void ReportPrinter::setPrinterDialog(PrinterDialog dialog)
{
    dialogOverride() = std::move(dialog);
}

} // namespace hof
