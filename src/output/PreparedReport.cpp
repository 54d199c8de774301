#include "output/PreparedReport.h"

#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/PlainFile.h"
#include "foundation/ProgramVersion.h"
#include "output/ReportFonts.h"

#include <QFile>
#include <QImage>

// The resources live in the core library, which is linked statically: they
// must be registered by hand, outside any namespace.
static void initHofCoreResources()
{
    Q_INIT_RESOURCE(reportlogo);
}

namespace hof {

namespace {
const QString kFontName = QStringLiteral("標楷體");
}

PreparedReport::PreparedReport(QObject *parent) : QObject(parent), m_fgList(new GridModel(this))
{
    ReportFonts::install();
    m_fgList->setFixedRows(0);
    m_fgList->setFixedCols(0);
    m_fgList->setRows(0);
    m_document.setEndDocHandler([this] {
        stampPages();
        emit documentEnded();
    });
    Load();
}

PreparedReport::~PreparedReport()
{
    m_document.setEndDocHandler({});
}

QImage PreparedReport::builtinLogo()
{
    static bool registered = false;
    if (!registered) {
        initHofCoreResources();
        registered = true;
    }
    return QImage(QStringLiteral(":/hof/logo.png"));
}

// The document settings every report starts from; loading the window gives
// all of them but the bold switch and the alignment, which ResetPage adds.
void PreparedReport::applyDocumentDefaults()
{
    emit reportReset();
    m_document.setTableSeparators(QLatin1Char('#'), QLatin1Char(';'));
    m_document.setTableBorder(ReportDocument::tbAll);
    m_document.setMarginTop(1200);
    m_document.setMarginBottom(1000);
    m_document.setFontName(kFontName);
    m_document.setFontSize(10);
    setDisplayMode(3);
}

void PreparedReport::setLetterhead(const Letterhead &letterhead)
{
    const bool newLogo = letterhead.logoFile != m_letterhead.logoFile;
    m_letterhead = letterhead;
    if (newLogo)
        m_logo.reset();
}

QImage PreparedReport::logo() const
{
    // Decoding a picture loads Qt's image plugins: only pages pay for it.
    if (!m_logo)
        m_logo = readLogo();
    return *m_logo;
}

QImage PreparedReport::readLogo() const
{
    QImage logo = builtinLogo();
    if (ChkFileExist(m_letterhead.logoFile)) {
        // A logo file that cannot be read leaves the built-in icon. Whoever
        // can write xxPARAM names this file: only a regular file of a
        // picture's size is opened, never a FIFO or a device.
        constexpr qint64 kMaxLogoBytes = 32LL * 1024 * 1024;
        if (const std::optional<QByteArray> bytes = PlainFile::read(m_letterhead.logoFile, kMaxLogoBytes)) {
            const QImage picture = QImage::fromData(*bytes);
            if (!picture.isNull())
                logo = picture;
        }
    }
    return logo;
}

void PreparedReport::Load()
{
    m_logo.reset();
    try {
        applyDocumentDefaults();
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_Form_Load"));
    }
}

void PreparedReport::ResetPage(std::optional<int> pvFGCols)
{
    period.clear();
    try {
        applyDocumentDefaults();
        m_document.setFontBold(false);
        m_document.setTextAlign(ReportDocument::taLeftBaseline);

        m_fgList->setClipSeparators(m_document.tableColumnSeparator(), m_document.tableRowSeparator());
        const bool available = pvFGCols.has_value();
        if (available && *pvFGCols < 0)
            throw Failure(380, QStringLiteral("Invalid property value"));
        m_fgList->setCols(available ? *pvFGCols : 100);
        if (available != m_exportAvailable) {
            m_exportAvailable = available;
            emit exportAvailableChanged(available);
        }
        m_pendingLines.clear();
        m_fgList->setRows(0);
    } catch (...) {
        LogError(QStringLiteral("frmPrint_ResetPage"));
    }
}

void PreparedReport::dropReport()
{
    m_document.clear();
    std::vector<PendingLine>().swap(m_pendingLines);
    m_fgList->setRows(0);
}

void PreparedReport::AddFGLine(const QString &pvLine)
{
    try {
        m_pendingLines.push_back({pvLine, m_document.tableColumnSeparator(), m_document.tableRowSeparator()});
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_AddFGLine"));
    }
}

// Splits the lines given since the last look at the export list into its
// rows, each at the separators that were current when it was given.
void PreparedReport::addPendingLines() const
{
    if (m_pendingLines.empty())
        return;
    std::vector<PendingLine> lines;
    lines.swap(m_pendingLines);
    try {
        m_fgList->reserveRows(m_fgList->rows() + int(lines.size()));
        // Each row keeps its line, which the document holds too, and where
        // its cells lie in it, not copies of the cells.
        for (const PendingLine &pending : lines) {
            m_fgList->setClipSeparators(pending.colSep, pending.rowSep);
            const QString &line = pending.line;
            m_fgList->addLine(line, line.endsWith(pending.rowSep) ? line.size() - 1 : line.size(),
                              pending.colSep);
        }
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_AddFGLine"));
    }
}

void PreparedReport::setDisplayMode(int mode)
{
    if (mode != m_displayMode) {
        m_displayMode = mode;
        emit displayModeChanged(mode);
    }
}

void PreparedReport::toggleDisplayMode()
{
    setDisplayMode(m_displayMode == 0 ? 3 : 0);
}

QString PreparedReport::printTimeText()
{
    return currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void PreparedReport::applyPdfProperties()
{
    const QString subject = period.isEmpty() ? fvProgID : fvProgID + QLatin1Char(' ') + period;
    m_document.setPdfProperties(PdfProperties{fvHeader, m_letterhead.custName, subject,
                                              appTitle() + QLatin1Char(' ') + ProgramVersion::text()});
}

void PreparedReport::stampPages()
{
    applyPdfProperties();
    try {
        const int n = m_document.pageCount();
        const QString total = QString::number(n);
        const QImage logoImage = n > 0 ? logo() : QImage();
        const QSize logoSize = ReportDocument::pictureSizeTwips(logoImage);
        for (int i = 1; i <= n; ++i) {
            m_document.startOverlay(i);

            m_document.setFont(kFontName, 12, false);
            m_document.setCurrentY(400);
            m_document.setTextAlign(ReportDocument::taCenterTop);
            m_document.text(m_letterhead.custName);

            // The title and the footer line stand below their positions (the
            // hanging variants of the alignments 7 and 6/7/8): on the baseline,
            // a 15-point title at 700 would run into the customer name printed
            // from 400, and the footer would touch a table ending on the
            // bottom margin.
            m_document.setFontSize(15);
            m_document.setFontBold(true);
            m_document.setTextAlign(ReportDocument::taCenterTop);
            m_document.setCurrentY(700);
            m_document.setCurrentX(m_document.marginLeft());
            m_document.text(fvHeader);

            m_document.setCurrentY(m_document.marginTop() - 300);
            m_document.setFontSize(8);
            m_document.setTextAlign(ReportDocument::taRightTop);
            m_document.text(QStringLiteral("列印時間: ") + printTimeText());

            m_document.setCurrentX(m_document.marginLeft());
            m_document.setCurrentY(m_document.pageHeight() - m_document.marginBottom() + 150);
            m_document.setFontBold(true);
            m_document.setFontSize(8);
            m_document.setTextAlign(ReportDocument::taLeftTop);
            m_document.text(QStringLiteral("程式編號:") + fvProgID);
            m_document.setTextAlign(ReportDocument::taCenterTop);
            m_document.text(m_letterhead.custName);
            m_document.setTextAlign(ReportDocument::taRightTop);
            m_document.text(QStringLiteral("頁次:") + QString::number(i) + QLatin1Char('/') + total);

            if (!logoImage.isNull())
                m_document.drawPicture(logoImage, 800, 500, 800 + logoSize.width(), 500 + logoSize.height());

            m_document.endOverlay();
        }
    } catch (...) {
        if (m_document.inOverlay())
            m_document.endOverlay();
        ReportError(QStringLiteral("frmPrint_vsp_EndDoc"));
    }
}

void PreparedReport::writePdf(const QString &path, int firstPage, int lastPage)
{
    applyPdfProperties();
    m_document.writePdf(path, firstPage, lastPage);
}

} // namespace hof
