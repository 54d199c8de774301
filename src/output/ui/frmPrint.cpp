/*
 * Runs the report preview window: one shared window, reached through instance, shows a
 * PreparedReport in a PageView and lets the user turn pages, zoom, search text, jump to sections,
 * print and export. A report arrives through takeReport, which connects its signals, points the
 * view and the DocumentSearch at its document and opens page 1. Page changes made here go through
 * showPage, which keeps the page field, the section list and the find highlights in step with the
 * view. Zoom and section-list choices are saved to PreviewSettings as they change and read back
 * when the window is built or refreshed. Printing goes through ReportPrinter; saving goes through
 * askSaveFile and then the installed export handlers or the CSV writer.
 */
#include "output/ui/frmPrint.h"

#include "foundation/CsvCharset.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridCsv.h"
#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/FlowLayout.h"
#include "output/PreparedReport.h"
#include "output/ReportFonts.h"
#include "output/ui/PageView.h"
#include "output/ui/ReportPrinter.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace hof {

namespace {

// The single window lives in a QPointer, which turns null when the window is deleted, so instance
// can tell a deleted window from one that was only closed.
QPointer<frmPrint> &theInstance()
{
    static QPointer<frmPrint> window;
    return window;
}

// Empty until setSaveFileDialog installs one; askSaveFile then shows the real file dialog.
frmPrint::SaveFileDialog &saveDialogOverride()
{
    static frmPrint::SaveFileDialog dialog;
    return dialog;
}

// The export handlers are process-wide: setExportHandlers may install them before any window
// exists, and updateExportButtons reads them each time it runs.
frmPrint::ExportHandler &csvHandler()
{
    static frmPrint::ExportHandler handler;
    return handler;
}

frmPrint::ExportHandler &xlsHandler()
{
    static frmPrint::ExportHandler handler;
    return handler;
}

// The program id the window's settings are kept under.
QString &previewProgramId()
{
    // A window reads this only in its constructor, for its PreviewSettings, so setProgramId must
    // come before the first instance call to take effect.
    static QString programId = QStringLiteral("HOF0318");
    return programId;
}

enum class Arrow { First, Previous, Next, Last };

// The pictures of the four page buttons: a triangle, with a bar for the
// first and last page.
QIcon arrowIcon(Arrow arrow)
{
    // Drawn at 64 pixels and scaled down to the icon size. Worked: for Previous the tip is at x 14
    // and the base at x 50; for First the triangle is narrowed to 20..52 to leave room for the bar
    // at x 10..18.
    const int s = 64;
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    const bool left = arrow == Arrow::First || arrow == Arrow::Previous;
    const bool bar = arrow == Arrow::First || arrow == Arrow::Last;
    const qreal tipX = left ? (bar ? 20 : 14) : (bar ? 44 : 50);
    const qreal baseX = left ? (bar ? 52 : 50) : (bar ? 12 : 14);
    QPainterPath triangle;
    triangle.moveTo(tipX, s / 2.0);
    triangle.lineTo(baseX, 12);
    triangle.lineTo(baseX, s - 12);
    triangle.closeSubpath();
    p.drawPath(triangle);
    if (bar)
        p.drawRect(left ? QRectF(10, 12, 8, s - 24) : QRectF(s - 18, 12, 8, s - 24));
    p.end();
    return QIcon(pixmap);
}

} // namespace

frmPrint *frmPrint::instance()
{
    QPointer<frmPrint> &window = theInstance();
    // Three cases: no window, or a deleted one, is built anew; a window the user closed is loaded
    // again through Form_Load; an open window is returned as it is.
    if (!window) {
        window = new frmPrint;
    } else if (window->m_closed) {
        window->Form_Load();
    }
    return window;
}

void frmPrint::setProgramId(const QString &programId)
{
    previewProgramId() = programId;
}

QPageSize frmPrint::reportPaper()
{
    // Read once per process, the first time any window needs it, so a later change of the default
    // printer does not change the paper reports are laid out for.
    static const QPageSize paper = ReportPrinter::defaultPaper();
    return paper;
}

void frmPrint::hideShown()
{
    const QPointer<frmPrint> &window = theInstance();
    if (window && window->isVisible())
        window->hide();
}

void frmPrint::dropShown()
{
    const QPointer<frmPrint> &window = theInstance();
    // Does nothing when no window exists; the report object itself stays owned by the window.
    if (window)
        window->m_preview->dropReport();
}

void frmPrint::takeReport(std::unique_ptr<PreparedReport> report)
{
    // The new report becomes a Qt child of the window. The old one is deleted only after the view
    // and the search point at the new document, so neither is left holding a deleted document.
    PreparedReport *previous = m_preview;
    m_preview = report.release();
    m_preview->setParent(this);
    connectPreview();
    vsp->setDocument(&m_preview->document());
    // The search text is carried over, so an open find bar keeps its text on the new report.
    const QString searched = m_search->text();
    m_search.emplace(m_preview->document());
    m_search->setText(searched);
    delete previous;
    // Marks and matches belong to the old report's pages.
    vsp->clearSelection();
    m_match.reset();
    // The new report's signals were not connected when its state was set, so the export buttons
    // and the display mode are read from it here.
    updateExportButtons();
    applyDisplayMode();
    // A new report opens on its first page.
    showPage(1);
}

void frmPrint::showReport(std::unique_ptr<PreparedReport> report)
{
    takeReport(std::move(report));
    showPreview();
}

void frmPrint::showReportModal(std::unique_ptr<PreparedReport> report)
{
    takeReport(std::move(report));
    showPreviewModal();
}

void frmPrint::connectPreview()
{
    // Called for each report: by the constructor for the first one and by takeReport for each
    // later one; the old report's connections go with it when it is deleted.
    connect(m_preview, &PreparedReport::exportAvailableChanged, this, &frmPrint::updateExportButtons);
    connect(m_preview, &PreparedReport::displayModeChanged, this, &frmPrint::applyDisplayMode);
    connect(m_preview, &PreparedReport::documentEnded, this, &frmPrint::refreshView);
    // A new report opens on its first page; marks and matches belong to the old report's pages.
    connect(m_preview, &PreparedReport::reportReset, this, [this] {
        vsp->clearSelection();
        m_match.reset();
        showPage(1);
    });
}

void frmPrint::setSaveFileDialog(SaveFileDialog dialog)
{
    saveDialogOverride() = std::move(dialog);
}

void frmPrint::setExportHandlers(ExportHandler csv, ExportHandler xls)
{
    csvHandler() = std::move(csv);
    xlsHandler() = std::move(xls);
    if (frmPrint *window = theInstance())
        window->updateExportButtons();
}

void frmPrint::updateExportButtons()
{
    const bool available = m_preview->exportAvailable();
    // Without a workbook writer installed the button would only ask for a
    // file name and write nothing; keep it out of sight instead.
    cmdSaveXLS->setVisible(available && bool(xlsHandler()));
    // The CSV button needs no handler, since cmdSaveDoc_Click falls back to the CSV writer.
    cmdSaveDoc->setVisible(available);
}

frmPrint::frmPrint(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_preview(new PreparedReport(this)), m_settings(previewProgramId()),
      m_search(std::in_place, m_preview->document())
{
    setObjectName(QStringLiteral("frmPrint"));
    setFont(ReportFonts::uiFont(10));
    setModal(false);
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128)); // &H00800000&
    setPalette(pal);
    setAutoFillBackground(true);

    vsFrame = new QFrame(this);
    vsFrame->setObjectName(QStringLiteral("vsFrame"));
    vsFrame->setFrameShape(QFrame::StyledPanel);
    // One row of the band is as high as ever; a narrow window gets more rows.
    vsFrame->setMinimumHeight(Twips::toPixels(600, logicalDpiY()));
    vsFrame->setAutoFillBackground(true);
    QPalette bandPalette = vsFrame->palette();
    bandPalette.setColor(QPalette::Window, QColor(212, 208, 200));
    vsFrame->setPalette(bandPalette);
    // The filter lets a press on the band itself toggle the display mode; see eventFilter.
    vsFrame->installEventFilter(this);

    // Buttons are 8 pixels lower than the band but never under 24: a 40-pixel band gives 32-pixel
    // buttons, a 30-pixel one gives 24.
    const int buttonHeight = std::max(24, vsFrame->minimumHeight() - 8);
    auto makeButton = [&](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, vsFrame);
        button->setObjectName(name);
        // In a QDialog, Enter presses the default or auto-default button; with neither set, Enter
        // in the page field and in the find field keeps its own meaning.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFixedHeight(buttonHeight);
        // Buttons without a caption carry only an arrow icon, so they get a width just beyond
        // their height.
        button->setMinimumWidth(caption.isEmpty() ? buttonHeight + 8 : 0);
        return button;
    };
    cmdSetupPrinter = makeButton(QStringLiteral("cmdSetupPrinter"), QStringLiteral("指定印表機"));
    cmdFirst = makeButton(QStringLiteral("cmdFirst"), QString());
    cmdPrevious = makeButton(QStringLiteral("cmdPrevious"), QString());
    cmdNext = makeButton(QStringLiteral("cmdNext"), QString());
    cmdLast = makeButton(QStringLiteral("cmdLast"), QString());
    cmdSaveXLS = makeButton(QStringLiteral("cmdSaveXLS"), QStringLiteral("存檔XLS"));
    cmdSaveDoc = makeButton(QStringLiteral("cmdSaveDoc"), QStringLiteral("存檔CSV"));
    cmdPrintPage = makeButton(QStringLiteral("cmdPrintPage"), QStringLiteral("列印本頁"));
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&P 列印"));
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("離開"));
    cmdZoomOut = makeButton(QStringLiteral("cmdZoomOut"), QStringLiteral("縮小"));
    cmdZoomIn = makeButton(QStringLiteral("cmdZoomIn"), QStringLiteral("放大"));
    cmdFitWidth = makeButton(QStringLiteral("cmdFitWidth"), QStringLiteral("適合寬度"));
    cmdWholePage = makeButton(QStringLiteral("cmdWholePage"), QStringLiteral("整頁"));
    cmdZoomOut->setToolTip(QStringLiteral("縮小 (Ctrl+-, Ctrl+滾輪)"));
    cmdZoomIn->setToolTip(QStringLiteral("放大 (Ctrl++, Ctrl+滾輪)"));
    cmdFitWidth->setToolTip(QStringLiteral("頁寬符合視窗 (Ctrl+2); Ctrl+1 為實際大小"));
    cmdWholePage->setToolTip(QStringLiteral("整頁顯示 (Ctrl+0)"));
    cmdFind = makeButton(QStringLiteral("cmdFind"), QStringLiteral("尋找"));
    cmdFind->setToolTip(QStringLiteral("在報表中尋找文字 (Ctrl+F, F3 下一筆, Shift+F3 上一筆)"));
    cmdSections = makeButton(QStringLiteral("cmdSections"), QStringLiteral("目錄"));
    cmdSections->setToolTip(QStringLiteral("顯示或隱藏報表的目錄"));
    cmdSections->setCheckable(true);

    const struct
    {
        QPushButton *button;
        Arrow arrow;
        const char16_t *tip;
    } arrows[] = {{cmdFirst, Arrow::First, u"第一頁"},
                  {cmdPrevious, Arrow::Previous, u"上一頁"},
                  {cmdNext, Arrow::Next, u"下一頁"},
                  {cmdLast, Arrow::Last, u"最後一頁"}};
    for (const auto &a : arrows) {
        a.button->setIcon(arrowIcon(a.arrow));
        // The icon leaves 5 pixels on each side inside the button's fixed height.
        a.button->setIconSize(QSize(buttonHeight - 10, buttonHeight - 10));
        a.button->setToolTip(QString::fromUtf16(a.tip));
    }
    // Both export buttons start hidden; updateExportButtons shows them once the report says
    // exports are available.
    cmdSaveXLS->setVisible(false);
    cmdSaveDoc->setVisible(false);

    auto *lblPageWord = new QLabel(QStringLiteral("第"), vsFrame);
    txtPage = new QLineEdit(vsFrame);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setAlignment(Qt::AlignCenter);
    // Room for six digits plus padding, so long page numbers fit.
    txtPage->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    txtPage->setToolTip(QStringLiteral("輸入頁次後按 Enter 跳到該頁"));
    lblPage = new QLabel(vsFrame);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPageNote = new QLabel(vsFrame);
    lblPageNote->setObjectName(QStringLiteral("lblPageNote"));
    lblPageNote->setStyleSheet(QStringLiteral("color: #a00000"));
    lblZoom = new QLabel(vsFrame);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("500 %")) + 8);
    lblZoom->setAlignment(Qt::AlignCenter);

    // The band's controls in groups that stay together; a group that does
    // not fit beside the others goes to a row below, so that every control
    // stays in reach on a narrow screen.
    auto *band = new FlowLayout(vsFrame, 16, 3);
    band->setContentsMargins(6, 3, 6, 3);
    auto addGroup = [&](std::initializer_list<QWidget *> widgets) {
        auto *group = new QWidget(vsFrame);
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        for (QWidget *widget : widgets) {
            // A null entry in a group stands for an 8-pixel gap, which sets the printer button
            // apart from the page arrows.
            if (widget)
                row->addWidget(widget);
            else
                row->addSpacing(8);
        }
        band->addWidget(group);
    };
    addGroup({cmdSetupPrinter, nullptr, cmdFirst, cmdPrevious, cmdNext, cmdLast});
    addGroup({cmdSaveXLS, cmdSaveDoc, cmdPrintPage, cmdPrint, cmdExit});
    addGroup({cmdZoomOut, lblZoom, cmdZoomIn, cmdFitWidth, cmdWholePage});
    addGroup({lblPageWord, txtPage, lblPage, lblPageNote});
    addGroup({cmdFind, cmdSections});

    findBar = new QFrame(this);
    findBar->setObjectName(QStringLiteral("findBar"));
    findBar->setAutoFillBackground(true);
    findBar->setPalette(bandPalette);
    findBar->setFrameShape(QFrame::StyledPanel);
    txtFind = new QLineEdit(findBar);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("尋找文字"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("尋找文字尋找文字尋找")));
    cmdFindPrevious = makeButton(QStringLiteral("cmdFindPrevious"), QStringLiteral("上一筆"));
    cmdFindNext = makeButton(QStringLiteral("cmdFindNext"), QStringLiteral("下一筆"));
    cmdFindClose = makeButton(QStringLiteral("cmdFindClose"), QStringLiteral("關閉"));
    // Made by makeButton on the band and moved to the find bar here, so they share the band
    // buttons' height and non-default setup.
    for (QPushButton *button : {cmdFindPrevious, cmdFindNext, cmdFindClose})
        button->setParent(findBar);
    cmdFindPrevious->setToolTip(QStringLiteral("上一筆 (Shift+F3)"));
    cmdFindNext->setToolTip(QStringLiteral("下一筆 (Enter, F3)"));
    cmdFindClose->setToolTip(QStringLiteral("關閉尋找列 (Esc)"));
    lblFind = new QLabel(findBar);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    // Wide enough for the label's longest text with five-digit numbers, so the bar does not jump
    // as counts change.
    lblFind->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("第 00000 筆 / 共 00000 筆")) +
                             8);
    auto *findLayout = new QHBoxLayout(findBar);
    findLayout->setContentsMargins(6, 3, 6, 3);
    findLayout->setSpacing(4);
    findLayout->addWidget(new QLabel(QStringLiteral("尋找:"), findBar));
    findLayout->addWidget(txtFind);
    findLayout->addWidget(cmdFindPrevious);
    findLayout->addWidget(cmdFindNext);
    findLayout->addWidget(lblFind);
    findLayout->addStretch(1);
    findLayout->addWidget(cmdFindClose);
    // The find bar stays hidden until the find button, the Find key or F3 with no text opens it.
    findBar->hide();

    lstSections = new QListWidget(this);
    lstSections->setObjectName(QStringLiteral("lstSections"));
    // At least twelve characters wide, at most thirty, so long section titles do not squeeze the
    // pages.
    lstSections->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("一二三四五六七八九十一二")) +
                                 24);
    lstSections->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("一二三四五六七八九十")) * 3);
    lstSections->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lstSections->hide();

    vsp = new PageView(this);
    vsp->setObjectName(QStringLiteral("vsp"));
    vsp->setDocument(&m_preview->document());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(vsFrame);
    layout->addWidget(findBar);
    auto *pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(lstSections);
    // The page view takes all spare width; the list keeps within its own limits.
    pages->addWidget(vsp, 1);
    layout->addLayout(pages, 1);

    connect(cmdSetupPrinter, &QPushButton::clicked, this, &frmPrint::cmdSetupPrinter_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &frmPrint::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmPrint::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmPrint::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &frmPrint::cmdLast_Click);
    connect(cmdSaveXLS, &QPushButton::clicked, this, &frmPrint::cmdSaveXLS_Click);
    connect(cmdSaveDoc, &QPushButton::clicked, this, &frmPrint::cmdSaveDoc_Click);
    connect(cmdPrintPage, &QPushButton::clicked, this, &frmPrint::cmdPrintPage_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPrint::cmdExit_Click);
    connect(cmdZoomOut, &QPushButton::clicked, vsp, &PageView::zoomOut);
    connect(cmdZoomIn, &QPushButton::clicked, vsp, &PageView::zoomIn);
    // A fit choice goes through zoomChanged so the zoom label and the remembered zoom follow it.
    connect(cmdFitWidth, &QPushButton::clicked, this, [this] {
        vsp->setFit(PageView::Fit::Width);
        zoomChanged();
    });
    connect(cmdWholePage, &QPushButton::clicked, this, [this] {
        vsp->setFit(PageView::Fit::WholePage);
        zoomChanged();
    });
    connect(vsp, &PageView::zoomChangedByUser, this, &frmPrint::zoomChanged);
    connect(vsp, &PageView::pageTurnRequested, this, &frmPrint::turnPage);
    connect(txtPage, &QLineEdit::returnPressed, this, &frmPrint::goToTypedPage);
    connect(cmdFind, &QPushButton::clicked, this, &frmPrint::openFindBar);
    connect(cmdFindNext, &QPushButton::clicked, this, &frmPrint::findNext);
    connect(cmdFindPrevious, &QPushButton::clicked, this, &frmPrint::findPrevious);
    connect(cmdFindClose, &QPushButton::clicked, this, &frmPrint::closeFindBar);
    connect(txtFind, &QLineEdit::textChanged, this, &frmPrint::findTextEdited);
    // returnPressed carries no modifiers, so they are read at the time of the signal: Shift+Enter
    // searches backward, plain Enter forward.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] {
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
    });
    connect(cmdSections, &QPushButton::toggled, this, &frmPrint::setSectionListShown);
    // A click and an activation by keyboard or double-click both jump; the row index is the
    // section's index.
    connect(lstSections, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { goToSection(lstSections->row(item)); });
    connect(lstSections, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { goToSection(lstSections->row(item)); });

    // Connects the report made in the initializer list, which takeReport never saw.
    connectPreview();

    // The document is laid out for the paper of the default printer.
    m_preview->document().setPageSize(reportPaper());
    // toggled fires only on a change, so a remembered "shown" opens the list through
    // setSectionListShown, while "hidden" leaves it hidden as built.
    cmdSections->setChecked(m_settings.sectionListShown());
    Form_Load();
}

// Run by the constructor and by instance after a close; it restores the title and the display mode
// and redraws the report.
void frmPrint::Form_Load()
{
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    // The preview's own load step (logo, document settings) ran when it was
    // made; after a close it runs again, as for a new window.
    if (m_closed)
        m_preview->Load();
    m_closed = false;
    applyDisplayMode();
    refreshView();
}

void frmPrint::fillScreen()
{
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmPrint::showPreview()
{
    refreshView();
    fillScreen();
    // Non-modal: returns at once and brings the window to the front.
    showMaximized();
    raise();
    activateWindow();
}

// exec blocks until cmdExit_Click, Esc or the close button ends the dialog through done.
void frmPrint::showPreviewModal()
{
    refreshView();
    fillScreen();
    exec();
}

QString frmPrint::proposedExportName() const
{
    // The report's header names the file when it has one; otherwise the application title with a
    // fixed suffix.
    if (!m_preview->fvHeader.isEmpty())
        return m_preview->fvHeader;
    return appTitle() + QStringLiteral("報表輸出");
}

void frmPrint::refreshView()
{
    // The user's own zoom from an earlier preview wins over the one a report
    // opens at.
    if (!vsp->applyZoomSetting(m_settings.zoom()))
        vsp->setZoom(PageView::kReportZoom);
    // showPage with the current page clamps it to the new page count: page 8 after a report shrank
    // to 5 pages shows page 5.
    vsp->refresh();
    showPage(vsp->page());
    showZoom();
    fillSectionList();
    // The matches of the text in the find bar are those of the new pages.
    m_match.reset();
    // With find text present the search runs again, which also redraws the highlights; otherwise
    // only the highlights are redrawn or cleared.
    if (findBar->isVisible() && !txtFind->text().isEmpty())
        findTextEdited();
    else
        updateHighlights();
}

void frmPrint::fillSectionList()
{
    // One row per section in the order of sections(), so a row index is an index into sections();
    // goToSection and followSection both rely on that.
    lstSections->clear();
    for (const ReportDocument::Section &section : m_preview->document().sections()) {
        auto *item = new QListWidgetItem(section.title, lstSections);
        item->setToolTip(QStringLiteral("第 %1 頁").arg(section.page));
    }
}

void frmPrint::setSectionListShown(bool shown)
{
    lstSections->setVisible(shown);
    // Guarded so that a call not coming from the button sets it without toggled calling this a
    // second time.
    if (cmdSections->isChecked() != shown)
        cmdSections->setChecked(shown);
    m_settings.saveSectionListShown(shown);
}

void frmPrint::goToSection(int index)
{
    const std::vector<ReportDocument::Section> sections = m_preview->document().sections();
    // A row index out of range, such as -1, does nothing.
    if (index < 0 || size_t(index) >= sections.size())
        return;
    const ReportDocument::Section &section = sections[size_t(index)];
    showPage(section.page);
    // Scrolled after showPage, so the section's top is found on its own page.
    vsp->scrollToTwips(section.top);
}

void frmPrint::followSection(int page)
{
    const std::vector<ReportDocument::Section> sections = m_preview->document().sections();
    // The last section that starts on or before the page covers it.
    int covering = -1;
    // Sections are taken in order as starting pages. Worked: sections on pages 1, 3, 3 and 7 with
    // page 5 shown give covering 2, the second section that starts on page 3.
    for (size_t i = 0; i < sections.size() && sections[i].page <= page; ++i)
        covering = int(i);
    const int current = lstSections->currentRow();
    // A section chosen from the list that starts on this page stays marked,
    // though a later one may start on the same page.
    if (current >= 0 && size_t(current) < sections.size() && sections[size_t(current)].page == page)
        return;
    // covering stays -1 when there are no sections or the page comes before the first one; the
    // list then marks nothing.
    if (covering < 0) {
        lstSections->setCurrentRow(-1);
        return;
    }
    lstSections->setCurrentRow(covering);
    lstSections->scrollToItem(lstSections->item(covering));
}

void frmPrint::goToTypedPage()
{
    const int count = m_preview->document().pageCount();
    bool ok = false;
    // Spaces around the number are allowed; an empty field or text such as "12a" fails toInt and
    // gets the note.
    const int page = txtPage->text().trimmed().toInt(&ok);
    if (!ok || page < 1 || page > count) {
        // The page shown stays; the field shows it again, ready for another try.
        lblPageNote->setText(QStringLiteral("請輸入 1 到 %1 之間的頁次").arg(count));
        txtPage->setText(QString::number(vsp->page()));
        txtPage->selectAll();
        return;
    }
    showPage(page);
    txtPage->selectAll();
}

void frmPrint::openFindBar()
{
    findBar->show();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
    // closeFindBar cleared the highlights, so text kept from before gets them back.
    if (!txtFind->text().isEmpty())
        updateHighlights();
}

void frmPrint::closeFindBar()
{
    findBar->hide();
    // The current match is kept, so F3 after the bar is reopened goes on from it.
    vsp->setHighlights({});
    vsp->setFocus(Qt::OtherFocusReason);
}

void frmPrint::findTextEdited()
{
    // Each edit starts the search over, from the page shown.
    m_search->setText(txtFind->text());
    m_match.reset();
    lblFind->clear();
    if (txtFind->text().isEmpty()) {
        vsp->setHighlights({});
        return;
    }
    // The first match from the page shown on is shown at once; counting
    // them all reads the whole document and follows.
    showMatch(m_search->next(std::nullopt, vsp->page()));
    // countMatches is queued on the event loop, so the count appears after the first match is
    // already on screen; it returns if the text by then finds nothing.
    if (m_match)
        QTimer::singleShot(0, this, &frmPrint::countMatches);
}

void frmPrint::findNext()
{
    findStep(true);
}

void frmPrint::findPrevious()
{
    findStep(false);
}

void frmPrint::findStep(bool forward)
{
    // With no text, F3 or the step buttons open the bar for typing instead of searching.
    if (txtFind->text().isEmpty()) {
        openFindBar();
        return;
    }
    // From the match shown, or, with none yet, from the page shown.
    const std::optional<DocumentSearch::Match> from = m_match;
    const int page = vsp->page();
    showMatch(forward ? m_search->next(from, page) : m_search->previous(from, page));
    // Counted at once here, since the match's ordinal changes with every step.
    countMatches();
}

void frmPrint::showMatch(const std::optional<DocumentSearch::Match> &match)
{
    m_match = match;
    if (!match) {
        lblFind->setText(QStringLiteral("找不到"));
        vsp->setHighlights({});
        return;
    }
    // With facing pages the match may sit on the right-hand page. Worked: pages 4 and 5 shown, a
    // match on 5 turns nothing, one on 6 shows page 6. showPage redraws the highlights itself.
    if (match->page != vsp->page() && !(vsp->facingPages() && match->page == vsp->page() + 1))
        showPage(match->page);
    else
        updateHighlights();
    // Scrolls the matched text's box into view, after any page change above.
    vsp->ensureVisible(match->page,
                       m_preview->document().runTextBox(match->page, match->run, match->from, match->length));
}

void frmPrint::countMatches()
{
    if (!m_match)
        return;
    lblFind->setText(
        QStringLiteral("第 %1 筆 / 共 %2 筆").arg(m_search->ordinal(*m_match)).arg(m_search->count()));
}

void frmPrint::updateHighlights()
{
    // Nothing is drawn while the bar is hidden or the text is empty.
    if (!findBar->isVisible() || m_search->text().isEmpty()) {
        vsp->setHighlights({});
        return;
    }
    // Only the pages shown are searched for their boxes.
    std::vector<PageView::Highlight> marks;
    const ReportDocument &doc = m_preview->document();
    // Facing pages show two pages, unless the left one is the last: page 9 of 9 searches only page
    // 9.
    const int shown = vsp->facingPages() ? 2 : 1;
    for (int page = vsp->page(); page < vsp->page() + shown && page <= doc.pageCount(); ++page) {
        for (const DocumentSearch::Match &m : m_search->matchesOnPage(page))
            marks.push_back({page, doc.runTextBox(page, m.run, m.from, m.length), m_match && m == *m_match});
    }
    vsp->setHighlights(std::move(marks));
}

void frmPrint::zoomChanged()
{
    showZoom();
    // Saved as the view's own setting text, the same text applyZoomSetting reads back in
    // refreshView.
    m_settings.saveZoom(vsp->zoomSetting());
}

void frmPrint::showZoom()
{
    lblZoom->setText(QStringLiteral("%1 %").arg(vsp->zoom()));
}

void frmPrint::turnPage(int step)
{
    const int page = vsp->page() + step;
    // A turn requested past either end is ignored; there is no wrapping.
    if (page < 1 || page > m_preview->document().pageCount())
        return;
    showPage(page);
    // Going back opens the previous page at its bottom, so reading upward goes on where it left
    // off.
    if (step < 0)
        vsp->scrollToBottom();
}

void frmPrint::showPage(int page)
{
    const int count = m_preview->document().pageCount();
    // Clamped to 1..pageCount, with 1 when there are no pages: page 9 of 5 shows page 5, page 0
    // shows page 1.
    page = std::clamp(page, 1, std::max(1, count));
    vsp->setPage(page);
    // With no pages the field is empty and the count is left out.
    txtPage->setText(count > 0 ? QString::number(page) : QString());
    lblPage->setText(count > 0 ? QStringLiteral("頁 / 共 %1 頁").arg(count) : QStringLiteral("頁"));
    lblPageNote->clear();
    // The view's page is set first, since updateHighlights reads the page back from the view.
    followSection(page);
    updateHighlights();
}

void frmPrint::applyDisplayMode()
{
    // On (3): one page at a time; off (0): two facing pages.
    vsp->setFacingPages(m_preview->displayMode() == 0);
}

void frmPrint::cmdFirst_Click()
{
    // Any exception is reported through ReportErrorAsk instead of leaving the slot.
    try {
        showPage(1);
    } catch (...) {
        ReportErrorAsk(QStringLiteral("cmdFirst_Click"));
    }
}

void frmPrint::cmdPrevious_Click()
{
    try {
        const int page = vsp->page();
        // On the first page there is nothing to go back to.
        if (page <= 1)
            return;
        showPage(page - 1);
    } catch (...) {
        ReportErrorAsk(QStringLiteral("cmdPrevious_Click"));
    }
}

void frmPrint::cmdNext_Click()
{
    try {
        // On the last page, or with no pages, nothing happens.
        if (vsp->page() >= m_preview->document().pageCount())
            return;
        showPage(vsp->page() + 1);
    } catch (...) {
        ReportErrorAsk(QStringLiteral("cmdNext_Click"));
    }
}

void frmPrint::cmdLast_Click()
{
    try {
        showPage(m_preview->document().pageCount());
    } catch (...) {
        ReportErrorAsk(QStringLiteral("cmdLast_Click"));
    }
}

void frmPrint::cmdSetupPrinter_Click()
{
    try {
        const ReportDocument &doc = m_preview->document();
        const int count = doc.pageCount();
        // With no pages the dialog is not shown at all.
        if (count == 0)
            return;
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = ReportPrinter::pdfOverride();
        // The PDF override applies here too, so the dialog's printer writes the same file as the
        // print buttons.
        if (!pdf.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        }
        printer.setPageSize(doc.pageSize());
        printer.setPageOrientation(doc.orientation());
        // The whole document is offered as the range the dialog starts from.
        printer.setFromTo(1, count);
        if (!ReportPrinter::printerDialog(printer, count, this))
            return;
        int first = 1;
        int last = count;
        // A typed range is used as given, an open end meaning the last page: 3 to 5 prints 3..5, 3
        // with no end prints 3..count. The current page prints only the page shown; any other
        // choice prints everything.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            first = printer.fromPage();
            last = printer.toPage() > 0 ? printer.toPage() : count;
        } else if (printer.printRange() == QPrinter::CurrentPage) {
            first = last = vsp->page();
        }
        // print clamps the range again to the document's pages.
        ReportPrinter::print(doc, printer, first, last);
    } catch (...) {
        ReportError(QStringLiteral("cmdSetupPrinter_Click"));
    }
}

void frmPrint::cmdPrintPage_Click()
{
    try {
        const ReportDocument &doc = m_preview->document();
        if (doc.pageCount() == 0)
            return;
        // Each print button starts from the default printer; a printer chosen in
        // cmdSetupPrinter_Click is not kept.
        std::unique_ptr<QPrinter> printer = ReportPrinter::defaultPrinter(doc);
        ReportPrinter::print(doc, *printer, vsp->page(), vsp->page());
    } catch (...) {
        ReportError(QStringLiteral("cmdPrintPage_Click"));
    }
}

void frmPrint::cmdPrint_Click()
{
    // The button is disabled and a wait cursor shown for the length of the job.
    cmdPrint->setEnabled(false);
    setCursor(Qt::WaitCursor);
    try {
        const ReportDocument &doc = m_preview->document();
        if (doc.pageCount() > 0) {
            std::unique_ptr<QPrinter> printer = ReportPrinter::defaultPrinter(doc);
            ReportPrinter::print(doc, *printer);
        }
    } catch (...) {
        ReportErrorAsk(QStringLiteral("cmdPrint_Click"));
    }
    // Also after a failure: a button left disabled could never print again.
    cmdPrint->setEnabled(true);
    unsetCursor();
}

void frmPrint::cmdExit_Click()
{
    // done hides the window and ends exec when modal; m_closed stays false, so instance hands the
    // window back without loading it again.
    done(QDialog::Rejected);
}

QString frmPrint::askSaveFile(PreviewSettings::Export kind, const QString &filter)
{
    // The dialog opens on the remembered folder for this export kind, with the proposed name
    // already filled in.
    const QString proposed = m_settings.exportFolder(kind) + QLatin1Char('/') + proposedExportName();
    const QString caption = QStringLiteral("另存新檔");
    QString file;
    if (saveDialogOverride()) {
        file = saveDialogOverride()(this, caption, proposed, filter);
    } else {
        QFileDialog dialog(this, caption, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own dialog speaks the program's Traditional Chinese; a desktop's
        // native one would follow the desktop's language.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A bare name gets the chosen type's extension: a CSV or workbook
        // without one opens in nothing when it is mailed on. A name with
        // any extension is kept as typed.
        const auto suffixOf = [](const QString &chosen) {
            // Takes the extension of a filter such as "(*.csv)", giving "csv"; "(*)" matches
            // nothing, so no extension is added.
            static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)"));
            return pattern.match(chosen).captured(1);
        };
        // Set for the filter shown first and again on each filter change.
        dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
        connect(&dialog, &QFileDialog::filterSelected, &dialog,
                [&dialog, suffixOf](const QString &chosen) { dialog.setDefaultSuffix(suffixOf(chosen)); });
        if (dialog.exec() == QDialog::Accepted)
            file = dialog.selectedFiles().value(0);
    }
    // A cancelled dialog gives an empty name, which rememberExport ignores.
    m_settings.rememberExport(kind, file);
    return file;
}

void frmPrint::cmdSaveDoc_Click()
{
    try {
        const QString file =
            askSaveFile(PreviewSettings::Export::Csv, QStringLiteral("csv檔案(*.csv);;所有檔案 (*)"));
        if (file.isEmpty())
            return;
        // An installed handler writes the CSV itself in place of the built-in writer.
        if (csvHandler())
            csvHandler()(*m_preview, file);
        else
            // The export list as comma-separated text, one line per row.
            GridCsv::save(m_preview->fgList(), file, CsvCharset());
        // Sent only after the file is written; a throw skips it.
        emit saveCsvRequested(file);
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveDoc_Click"));
    }
}

void frmPrint::cmdSaveXLS_Click()
{
    try {
        const QString file = askSaveFile(PreviewSettings::Export::Xls,
                                         QStringLiteral("xls檔案(*.xls);;xlsx檔案(*.xlsx);;所有檔案 (*)"));
        if (file.isEmpty())
            return;
        if (xlsHandler())
            xlsHandler()(*m_preview, file);
        // Sent only after the handler returns; a throw skips it.
        emit saveXlsRequested(file);
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_cmdSaveXLS_Click"));
    }
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    // The close button unloads the window: the next use loads it again.
    m_closed = true;
    // The window is only hidden by the base class, not deleted, so instance can reuse it.
    QDialog::closeEvent(event);
}

void frmPrint::reject()
{
    // Esc and QDialog's own reject both end the window through the same exit as the button.
    cmdExit_Click();
}

void frmPrint::keyPressEvent(QKeyEvent *event)
{
    // The zoom keys work wherever the focus is in the window.
    if (vsp->handleZoomKey(event))
        return;
    // The Find key opens the bar from wherever the focus is.
    if (event->matches(QKeySequence::Find)) {
        openFindBar();
        return;
    }
    // Copy is taken only when the view had a selection to copy; otherwise the key goes on as
    // usual.
    if (event->matches(QKeySequence::Copy) && vsp->copySelection())
        return;
    // Esc in the find bar closes the bar, not the window.
    if (event->key() == Qt::Key_Escape && findBar->isVisible() && findBar->isAncestorOf(focusWidget())) {
        closeFindBar();
        return;
    }
    // Page Up and Page Down turn pages; Home and End jump only with Ctrl, the plain keys going on
    // to the dialog.
    switch (event->key()) {
    case Qt::Key_F3:
        if (event->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return;
    case Qt::Key_PageUp:
        cmdPrevious_Click();
        return;
    case Qt::Key_PageDown:
        cmdNext_Click();
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            cmdFirst_Click();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            cmdLast_Click();
            return;
        }
        break;
    default:
        break;
    }
    // Keys not taken above go to QDialog, which turns Esc into reject.
    QDialog::keyPressEvent(event);
}

bool frmPrint::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the band toggles the report's display mode; the report's displayModeChanged then
    // reaches applyDisplayMode. Returning true stops the press there.
    if (watched == vsFrame && event->type() == QEvent::MouseButtonPress) {
        m_preview->toggleDisplayMode();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hof
