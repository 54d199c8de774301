#pragma once

#include "output/DocumentSearch.h"
#include "output/ui/PreviewSettings.h"

#include <QDialog>
#include <QPageSize>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace hof {

class PageView;
class PreparedReport;

// The report preview window "報表預覽畫面": the toolbar band with printing,
// paging, export and leaving, and the page view below it. One instance for
// the whole run, created on first use; leaving hides it, and a report run
// while it is open rebuilds its contents.
class frmPrint : public QDialog
{
    Q_OBJECT
public:
    // The window, created (and loaded) on first use. After the user closed it
    // with the window's close button, the next call loads it anew.
    static frmPrint *instance();
    // The window keeps its settings under programId ("HOF0318" until this
    // is called).
    static void setProgramId(const QString &programId);
    // Takes a shown window out of the user's reach while a new report is
    // built. Does nothing when the window was never made or is not shown.
    static void hideShown();
    // Lets go of the pages and export list of the report the window holds:
    // a new report is about to take its place, and two large reports one
    // after the other then need the memory of one.
    static void dropShown();

    PreparedReport &preview() { return *m_preview; }
    // The paper of the default printer, which reports are laid out for
    // (asked once).
    static QPageSize reportPaper();

    // A built report takes the place of the one held until now and is
    // shown; the modal form returns when the user leaves the window.
    void showReport(std::unique_ptr<PreparedReport> report);
    void showReportModal(std::unique_ptr<PreparedReport> report);

    // Shown maximised; the modal form returns when the user leaves the window.
    void showPreview();
    void showPreviewModal();

    // The save-file dialog of the export buttons: caption, proposed file
    // (the folder last used for that kind of export and the proposed name)
    // and filter (Qt form); returns the chosen path, empty when cancelled.
    // Tests replace it.
    using SaveFileDialog = std::function<QString(QWidget *parent, const QString &caption,
                                                 const QString &proposed, const QString &filter)>;
    static void setSaveFileDialog(SaveFileDialog dialog);

    // The exports plug in here; each gets the preview (export list, title)
    // and the file name the user chose.
    using ExportHandler = std::function<void(PreparedReport &preview, const QString &fileName)>;
    static void setExportHandlers(ExportHandler csv, ExportHandler xls);

    // The name the export dialogs propose: the report title, or the program
    // id followed by "報表輸出".
    QString proposedExportName() const;

    // Controls, in toolbar order.
    QFrame *vsFrame = nullptr;
    QPushButton *cmdSetupPrinter = nullptr;
    QPushButton *cmdFirst = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdLast = nullptr;
    QPushButton *cmdSaveXLS = nullptr;
    QPushButton *cmdSaveDoc = nullptr;
    QPushButton *cmdPrintPage = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdZoomOut = nullptr;
    QPushButton *cmdZoomIn = nullptr;
    QPushButton *cmdFitWidth = nullptr;
    QPushButton *cmdWholePage = nullptr;
    QLabel *lblZoom = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdSections = nullptr; // shows or hides the section list
    // The page shown, typed over to go to another: "第 [n] 頁 / 共 N 頁".
    QLineEdit *txtPage = nullptr;
    QLabel *lblPage = nullptr;
    QLabel *lblPageNote = nullptr; // why a typed page was not taken
    PageView *vsp = nullptr;

    // The find bar below the toolbar band (Ctrl+F).
    QFrame *findBar = nullptr;
    QLineEdit *txtFind = nullptr;
    QPushButton *cmdFindPrevious = nullptr;
    QPushButton *cmdFindNext = nullptr;
    QPushButton *cmdFindClose = nullptr;
    QLabel *lblFind = nullptr;

    // The report's sections beside the pages; a click goes to a section's page.
    QListWidget *lstSections = nullptr;

public slots:
    void cmdSetupPrinter_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdSaveXLS_Click();
    void cmdSaveDoc_Click();
    void cmdPrintPage_Click();
    void cmdPrint_Click();
    void cmdExit_Click();
    // Shows the preview page of the document again (after a rebuild).
    void refreshView();
    // The wheel went past the end (+1) or the top (-1) of the shown page.
    void turnPage(int step);
    void openFindBar();
    void closeFindBar();
    // The next match of the find bar's text (F3, Enter), the previous one
    // (Shift+F3), wrapping round the document.
    void findNext();
    void findPrevious();
    void setSectionListShown(bool shown);
    void goToSection(int index);
    // Marks in the section list the section the shown page belongs to.
    void followSection(int page);

signals:
    // The user chose a file for an export (after any export handler ran).
    void saveCsvRequested(const QString &fileName);
    void saveXlsRequested(const QString &fileName);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void updateExportButtons();
    explicit frmPrint(QWidget *parent = nullptr);
    void connectPreview();
    void takeReport(std::unique_ptr<PreparedReport> report);
    void Form_Load();
    void showPage(int page);
    void fillScreen();
    void applyDisplayMode();
    QString askSaveFile(PreviewSettings::Export kind, const QString &filter);
    // Shows the zoom now in use and keeps it for the user's next preview.
    void zoomChanged();
    void showZoom();
    void goToTypedPage();
    void findTextEdited();
    void findStep(bool forward);
    void showMatch(const std::optional<DocumentSearch::Match> &match);
    void countMatches();
    void updateHighlights();
    void fillSectionList();

    PreparedReport *m_preview = nullptr;
    bool m_closed = false;
    PreviewSettings m_settings;
    // Searches the document shown; made anew with each report taken.
    std::optional<DocumentSearch> m_search;
    std::optional<DocumentSearch::Match> m_match;
};

} // namespace hof
