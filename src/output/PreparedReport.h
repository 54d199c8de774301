#pragma once

#include "output/Letterhead.h"
#include "output/ReportDocument.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace hof {

class GridModel;

// What the preview window holds besides its widgets: the report title and
// program id, the document, the export list and the logo, with the window's
// own routines ResetPage, AddFGLine and the page stamping that runs when a
// builder ends the document. Report builders fill it without any window; the
// preview window (output/ui/frmPrint) shows and prints it, and batch runs
// write it as PDF.
class PreparedReport : public QObject
{
    Q_OBJECT
public:
    explicit PreparedReport(QObject *parent = nullptr);
    ~PreparedReport() override;

    // Report title printed on every page and proposed as the export file name.
    QString fvHeader;
    // Program id printed in every page footer.
    QString fvProgID;
    // The dates the report covers, as its date line shows them; a builder
    // sets it after ResetPage. With the program id it is the subject of the
    // PDF files.
    QString period;

    // The customer name and logo the pages are stamped with; none (no name,
    // the built-in icon) until a builder gives its request's. The logo file
    // is read when the pages are first stamped after it is given anew or
    // after Load; a report without pages never reads it.
    void setLetterhead(const Letterhead &letterhead);
    const Letterhead &letterhead() const { return m_letterhead; }

    ReportDocument &document() { return m_document; }
    const ReportDocument &document() const { return m_document; }
    // The export list: one row per line given to AddFGLine. The lines are
    // kept as given and split into rows only when the list is first asked
    // for (an export, a batch output), so a report that is only looked at or
    // printed never pays for it, and the lines share their text with the
    // document instead of holding it a second time.
    GridModel &fgList()
    {
        addPendingLines();
        return *m_fgList;
    }
    const GridModel &fgList() const
    {
        addPendingLines();
        return *m_fgList;
    }

    // The window's load step: the logo (the letterhead's logo file when it
    // exists, the built-in icon otherwise; read anew for the next pages) and
    // the document's standing settings. Runs when the window is created.
    void Load();

    // Document defaults for a new report; pvFGCols columns in the export list
    // make the export available (100 columns and no export without it).
    void ResetPage(std::optional<int> pvFGCols = std::nullopt);
    // Lets go of the report built last (its pages and its export list): a
    // new report is about to be built into this preview, and the old one is
    // never shown again. Two large reports one after the other then need the
    // memory of one.
    void dropReport();
    // Copies one printed line into the export list, split at the document's
    // current column separator.
    void AddFGLine(const QString &pvLine);

    // Whether the export buttons are offered (ResetPage got a column count).
    bool exportAvailable() const { return m_exportAvailable; }

    // Display mode of the preview, toggled by a click on the toolbar band:
    // 3 shows one page, 0 two facing pages.
    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode);
    void toggleDisplayMode();

    QImage logo() const;
    void setLogo(const QImage &logo) { m_logo = logo; }
    // The small icon drawn when no logo file is configured.
    static QImage builtinLogo();

    // The print time stamped on the pages: the date and time written
    // "yyyy/MM/dd HH:mm:ss", as Traditional Chinese Windows writes its general
    // date-and-time text with the 24-hour clock.
    static QString printTimeText();

    // Writes the pages as PDF (a batch run's output). Throws Failure.
    void writePdf(const QString &path, int firstPage = 1, int lastPage = 0);

signals:
    void exportAvailableChanged(bool available);
    void displayModeChanged(int mode);
    // A new report begins (ResetPage, or the window's load): a preview goes
    // back to the first page. Where the preview stands and its zoom are the
    // window's own (output/ui/frmPrint).
    void reportReset();
    // The document was ended and its pages stamped.
    void documentEnded();

private:
    void applyDocumentDefaults();
    // Title, customer name, program id with period, program and version, for
    // the PDF files made of the document, by a batch run or by printing to a file.
    void applyPdfProperties();
    QImage readLogo() const;
    void stampPages();
    void addPendingLines() const;

    // A line given to AddFGLine, with the separators it is to be split at.
    struct PendingLine
    {
        QString line;
        QChar colSep;
        QChar rowSep;
    };

    ReportDocument m_document;
    GridModel *m_fgList = nullptr;
    mutable std::vector<PendingLine> m_pendingLines;
    Letterhead m_letterhead;
    // None until the logo is first needed.
    mutable std::optional<QImage> m_logo;
    bool m_exportAvailable = false;
    int m_displayMode = 3;
};

} // namespace hof
