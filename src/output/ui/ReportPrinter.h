#pragma once

#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace hof {

class ReportDocument;

// Printing a report document. Pages are painted by the document itself
// (ReportDocument::paintPage), so paper and preview never disagree.
//
// Setting the environment variable HOF_PRINT_TO_PDF to a file path sends
// every print job to that PDF file instead of the printer, through the same
// code; tests and machines without a print server use it.
class ReportPrinter
{
public:
    // The paper of the system's default printer; A4 when there is none.
    static QPageSize defaultPaper();

    // A printer set up for the document: the default printer, or the PDF file
    // of HOF_PRINT_TO_PDF. Throws Failure when there is no printer.
    static std::unique_ptr<QPrinter> defaultPrinter(const ReportDocument &doc);

    // Prints pages first..last (from 1; last 0 = the last page) on the
    // printer, each page on a sheet of its own. Throws Failure when the
    // printer cannot be opened or refuses the job.
    static void print(const ReportDocument &doc, QPrinter &printer, int first = 1, int last = 0);

    // The system's printer dialog: the user chooses the printer and may
    // confirm or cancel. Tests replace it with setPrinterDialog.
    static bool printerDialog(QPrinter &printer, int pageCount, QWidget *parent);
    using PrinterDialog = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
    static void setPrinterDialog(PrinterDialog dialog);

    // The environment variable's value, empty when printing goes to a printer.
    static QString pdfOverride();
};

} // namespace hof
