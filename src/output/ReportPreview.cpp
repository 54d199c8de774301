#include "output/ReportPreview.h"

#include "foundation/Clock.h"
#include "foundation/Config.h"
#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/PlainFile.h"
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

ReportPreview::ReportPreview(QObject *parent) : QObject(parent), m_fgList(new GridModel(this))
{
    ReportFonts::install();
    m_fgList->setFixedRows(0);
    m_fgList->setFixedCols(0);
    m_fgList->setRows(0);
    m_vsp.setEndDocHandler([this] {
        stampPages();
        emit documentEnded();
    });
    Load();
}

ReportPreview::~ReportPreview()
{
    m_vsp.setEndDocHandler({});
}

QImage ReportPreview::builtinLogo()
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
void ReportPreview::applyDocumentDefaults()
{
    emit reportReset();
    m_vsp.setTableSeparators(QLatin1Char('#'), QLatin1Char(';'));
    m_vsp.setTableBorder(ReportDocument::tbAll);
    m_vsp.setMarginTop(1200);
    m_vsp.setMarginBottom(1000);
    m_vsp.setFontName(kFontName);
    m_vsp.setFontSize(10);
    setDisplayMode(3);
}

void ReportPreview::Load()
{
    m_logo = builtinLogo();
    if (ChkFileExist(ReportConfig().gsLogoFile)) {
        // A logo file that cannot be read leaves the built-in icon. Whoever
        // can write xxPARAM names this file: only a regular file of a
        // picture's size is opened, never a FIFO or a device.
        constexpr qint64 kMaxLogoBytes = 32 * 1024 * 1024;
        if (const std::optional<QByteArray> bytes =
                PlainFile::read(ReportConfig().gsLogoFile, kMaxLogoBytes)) {
            const QImage picture = QImage::fromData(*bytes);
            if (!picture.isNull())
                m_logo = picture;
        }
    }
    try {
        applyDocumentDefaults();
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_Form_Load"));
    }
}

void ReportPreview::ResetPage(std::optional<int> pvFGCols)
{
    try {
        applyDocumentDefaults();
        m_vsp.setFontBold(false);
        m_vsp.setTextAlign(ReportDocument::taLeftBaseline);

        m_fgList->setClipSeparators(m_vsp.tableColumnSeparator(), m_vsp.tableRowSeparator());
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

void ReportPreview::AddFGLine(const QString &pvLine)
{
    try {
        m_pendingLines.push_back({pvLine, m_vsp.tableColumnSeparator(), m_vsp.tableRowSeparator()});
    } catch (...) {
        ReportError(QStringLiteral("frmPrint_AddFGLine"));
    }
}

// Splits the lines given since the last look at the export list into its
// rows, each at the separators that were current when it was given.
void ReportPreview::addPendingLines() const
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

void ReportPreview::setDisplayMode(int mode)
{
    if (mode != m_displayMode) {
        m_displayMode = mode;
        emit displayModeChanged(mode);
    }
}

void ReportPreview::toggleDisplayMode()
{
    setDisplayMode(m_displayMode == 0 ? 3 : 0);
}

QString ReportPreview::printTimeText()
{
    return currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void ReportPreview::stampPages()
{
    try {
        const int n = m_vsp.pageCount();
        const QString total = QString::number(n);
        const QSize logoSize = ReportDocument::pictureSizeTwips(m_logo);
        for (int i = 1; i <= n; ++i) {
            m_vsp.startOverlay(i);

            m_vsp.setFont(kFontName, 12, false);
            m_vsp.setCurrentY(400);
            m_vsp.setTextAlign(ReportDocument::taCenterTop);
            m_vsp.text(ReportConfig().gsCustName);

            // The title and the footer line stand below their positions (the
            // hanging variants of the alignments 7 and 6/7/8): on the baseline,
            // a 15-point title at 700 would run into the customer name printed
            // from 400, and the footer would touch a table ending on the
            // bottom margin.
            m_vsp.setFontSize(15);
            m_vsp.setFontBold(true);
            m_vsp.setTextAlign(ReportDocument::taCenterTop);
            m_vsp.setCurrentY(700);
            m_vsp.setCurrentX(m_vsp.marginLeft());
            m_vsp.text(fvHeader);

            m_vsp.setCurrentY(m_vsp.marginTop() - 300);
            m_vsp.setFontSize(8);
            m_vsp.setTextAlign(ReportDocument::taRightTop);
            m_vsp.text(QStringLiteral("列印時間: ") + printTimeText());

            m_vsp.setCurrentX(m_vsp.marginLeft());
            m_vsp.setCurrentY(m_vsp.pageHeight() - m_vsp.marginBottom() + 150);
            m_vsp.setFontBold(true);
            m_vsp.setFontSize(8);
            m_vsp.setTextAlign(ReportDocument::taLeftTop);
            m_vsp.text(QStringLiteral("程式編號:") + fvProgID);
            m_vsp.setTextAlign(ReportDocument::taCenterTop);
            m_vsp.text(ReportConfig().gsCustName);
            m_vsp.setTextAlign(ReportDocument::taRightTop);
            m_vsp.text(QStringLiteral("頁次:") + QString::number(i) + QLatin1Char('/') + total);

            if (!m_logo.isNull())
                m_vsp.drawPicture(m_logo, 800, 500, 800 + logoSize.width(), 500 + logoSize.height());

            m_vsp.endOverlay();
        }
    } catch (...) {
        if (m_vsp.inOverlay())
            m_vsp.endOverlay();
        ReportError(QStringLiteral("frmPrint_vsp_EndDoc"));
    }
}

void ReportPreview::writePdf(const QString &path, int firstPage, int lastPage)
{
    m_vsp.setDocumentTitle(fvHeader);
    m_vsp.writePdf(path, firstPage, lastPage);
}

} // namespace hof
