/*
 * Builds and runs the shared modal message box: a raised message panel, an optional grid of
 * result-set records, and a bottom band holding one or two buttons. The constructor creates the
 * widgets once and Form_Load empties them. Each SHOWMSG call then sets the texts, fills or clears
 * the grid, lays the window out at the short or full height, places the buttons and runs exec
 * until a button, Esc or the close button sets m_answer. All geometry is designed in twips and
 * converted to pixels through Twips, and each step's exceptions go to ReportError instead of
 * reaching the caller.
 */
#include "foundation/ui/frmSure.h"

#include "foundation/ErrorReport.h"
#include "foundation/Failure.h"
#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/GridView.h"
#include "foundation/ui/SharedWindow.h"
#include "foundation/ui/StatusPanel.h"
#include "foundation/ui/WindowHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWindow>

namespace hof {

namespace {

// Window design, in twips.
constexpr int kWidth = 6195;
// Short height is used only when the grid has no rows, so the list is never laid out inside the
// short window.
constexpr int kFullHeight = 5910;
constexpr int kShortHeight = 4200;
// The design heights include the title bar and border; the design's client
// area is 5400 high (the button band ends there).
constexpr int kNonClientHeight = kFullHeight - 5400;
// Buttons sit vertically centred in the band: (795 - 615) / 2 = 90 twips from its top.
constexpr int kBandHeight = 795;
constexpr int kButtonWidth = 1875;
constexpr int kButtonHeight = 615;
constexpr int kMargin = 90;
// The list frame keeps a fixed place, 2940 to 4530, inside the full 5400-high client area.
constexpr int kListTop = 2940;
constexpr int kListHeight = 1590;

int px(int twips)
{
    return Twips::toPixels(twips);
}

// The family list is tried in order, so the first installed CJK font wins.
QFont buttonFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW"),
                   QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC")});
    f.setPointSizeF(14.25);
    f.setBold(true);
    return f;
}

// Same families as the buttons, at 12 pt and not bold.
QFont messageFont()
{
    QFont f = buttonFont();
    f.setPointSizeF(12);
    f.setBold(false);
    return f;
}

} // namespace

// SharedWindow is a friend, so it alone can call the private constructor.
frmSure *frmSure::instance()
{
    return SharedWindow<frmSure>::instance();
}

// Title bar and close button only, with a fixed-size hint.
frmSure::frmSure(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSure"));
    setModal(true);

    m_ela1 = new QFrame(this);
    m_ela1->setObjectName(QStringLiteral("ela1"));
    m_ela1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_elaMsg = new StatusPanel(m_ela1);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setAlignment(Qt::AlignCenter);
    m_elaMsg->setWordWrap(true);
    m_elaMsg->setFont(messageFont());

    m_elaList = new QFrame(this);
    m_elaList->setObjectName(QStringLiteral("elaList"));
    m_elaList->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_list = new GridModel(this);
    m_fgList = new GridView(m_list, m_elaList);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setFont(messageFont());
    // The list only informs; a highlighted current cell would suggest a choice.
    QPalette listPal = m_fgList->palette();
    // Highlight colours equal to the normal ones make the current cell look like every other cell.
    listPal.setColor(QPalette::Highlight, listPal.color(QPalette::Base));
    listPal.setColor(QPalette::HighlightedText, listPal.color(QPalette::Text));
    m_fgList->setPalette(listPal);
    // Without focus the grid never takes keys away from the buttons.
    m_fgList->setFocusPolicy(Qt::NoFocus);

    m_elaSure = new QFrame(this);
    m_elaSure->setObjectName(QStringLiteral("elaSure"));
    m_elaSure->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSure);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("取消"), m_elaSure);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {m_cmdOK, m_cmdCancel}) {
        b->setFont(buttonFont());
        // Both buttons start at x 0; SHOWMSG moves them sideways on each call and keeps this y.
        b->setGeometry(Twips::toPixelRect(0, (kBandHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight));
    }
    // Enter presses the first button.
    m_cmdOK->setDefault(true);

    connect(m_cmdOK, &QPushButton::clicked, this, [this] {
        // m_answer is set before done() ends exec, so SHOWMSG reads the answer right after exec
        // returns.
        m_answer = true;
        hide();
        done(Accepted);
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        m_answer = false;
        hide();
        done(Rejected);
    });

    // Gives every widget a geometry before the first SHOWMSG.
    layoutForHeight(kFullHeight, false);
    Form_Load();
}

void frmSure::Form_Load()
{
    try {
        m_elaMsg->setCaption(QString());
        m_list->setFixedRows(0);
        m_list->setRows(0);
        m_list->setCols(0);
        m_elaList->hide();
    } catch (...) {
        ReportError(QStringLiteral("frmSure_Form_Load"));
    }
}

void frmSure::reject()
{
    // The window's close button and Esc answer as the second button does.
    m_answer = false;
    QDialog::reject();
}

void frmSure::layoutForHeight(int heightTwips, bool listShown)
{
    // Kept for heightTwips().
    m_heightTwips = heightTwips;
    const int clientHeight = heightTwips - kNonClientHeight;
    setFixedSize(px(kWidth), px(clientHeight));

    // The button band sits on the bottom edge whatever the height.
    const int bandTop = clientHeight - kBandHeight;
    // Full height: 5400 - 795 = 4605; short height: 3690 - 795 = 2895.
    m_elaSure->setGeometry(Twips::toPixelRect(0, bandTop, kWidth, kBandHeight));

    // The message area fills the space above the band, or above the list
    // when the list is shown, so the list never covers the message.
    const int msgBottom = listShown ? kListTop - kMargin : bandTop - kMargin;
    const int msgHeight = msgBottom - kMargin;
    m_ela1->setGeometry(Twips::toPixelRect(kMargin, kMargin, kWidth - 2 * kMargin, msgHeight));
    // Inset inside the message frame; the height is clamped at 0 so a small frame never yields a
    // negative size.
    m_elaMsg->setGeometry(Twips::toPixelRect(60, 135, 5850, qMax(0, msgHeight - 345)));

    m_elaList->setGeometry(Twips::toPixelRect(kMargin, kListTop, kWidth - 2 * kMargin, kListHeight));
    m_fgList->setGeometry(Twips::toPixelRect(120, 90, 5790, 1410));
}

bool frmSure::SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn, QSqlQuery *pRST,
                      const QString &pvButtonOKTitle, const QString &pvButtonCancelTitle, bool pbShortSize)
{
    try {
        // Lets pending events run before the modal loop starts.
        QCoreApplication::processEvents();
        // Any end of exec other than the first button leaves this false.
        m_answer = false;
        m_elaMsg->setCaption(pvMsg);

        // A list left by an earlier call never belongs to this message.
        if (pRST) {
            // PickRST reports its own errors and does not throw, so a failing query still shows
            // the message.
            PickRST(*pRST);
        } else {
            m_list->setFixedCols(0);
            m_list->setRows(0);
            m_list->setCols(0);
        }
        // Column 0 holds the field names, so cols() > 1 means at least one record; an empty result
        // leaves one column and the list hidden.
        const bool listShown = m_list->rows() >= 1 && m_list->cols() > 1;
        m_elaList->setVisible(listShown);
        // A blank or whitespace-only message hides its frame.
        m_ela1->setVisible(!pvMsg.trimmed().isEmpty());

        m_cmdOK->setText(pvButtonOKTitle);
        m_cmdCancel->setText(pvButtonCancelTitle);
        setWindowTitle(pvTitle);

        layoutForHeight(m_list->rows() == 0 && pbShortSize ? kShortHeight : kFullHeight, listShown);

        // Pixel sizes read after the layout, so they match the height just chosen.
        const int bandWidth = m_elaSure->width();
        const int okWidth = m_cmdOK->width();
        const int buttonTop = m_cmdOK->y();
        if (pvReturn.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            m_cmdCancel->hide();
            m_cmdOK->move((bandWidth - okWidth) / 2, buttonTop);
        } else {
            m_cmdCancel->show();
            // Three equal gaps: left of, between and right of the buttons.
            const int left = (bandWidth - okWidth - m_cmdCancel->width()) / 3;
            m_cmdOK->move(left, buttonTop);
            m_cmdCancel->move(2 * left + okWidth, buttonTop);
        }
        m_cmdOK->setFocus();

        FormToCenter(this);

        // Keep the dialog over the window that asked, and out of the task bar.
        QWidget *owner = QApplication::activeWindow();
        if (owner && owner != this && owner->windowHandle()) {
            // winId() creates the native window, so windowHandle() is non-null for
            // setTransientParent.
            winId();
            if (QWindow *w = windowHandle())
                w->setTransientParent(owner->windowHandle());
        }

        exec();
        // Hidden, not deleted: the same instance is reused by the next call.
        hide();
        return m_answer;
    } catch (...) {
        ReportError(QStringLiteral("frmSure_ShowMsg"));
        return false;
    }
}

void frmSure::PickRST(QSqlQuery &pRST)
{
    try {
        // Redraw stays off while filling and is turned back on at every exit, including the early
        // return and the catch.
        m_list->setRedraw(false);
        m_list->setFixedCols(0);
        m_list->setFixedRows(0);
        m_list->setRows(0);
        m_list->setCols(1);
        // Width 0 holds until autoSize; an empty result leaves this single column at 0.
        m_list->setColWidth(0, 0);

        // An inactive query raises Failure 3704, which the catch reports.
        if (!pRST.isActive())
            throw Failure(3704, QStringLiteral("Operation is not allowed when the object is closed."));
        // A query just run stands before its first record; one a caller has
        // already moved stands on it.
        if (!pRST.isValid() && !pRST.next()) {
            // No first record: a query error is reported; otherwise the grid stays empty and
            // SHOWMSG hides the list.
            if (pRST.lastError().isValid())
                throw Failure::fromSqlError(pRST.lastError());
            m_list->setRedraw(true);
            return;
        }

        const QSqlRecord fields = pRST.record();
        const int fieldCount = fields.count();
        for (int i = 0; i < fieldCount; ++i)
            m_list->addRow({fields.fieldName(i)});
        // Keeps the field-name column as a fixed header column.
        m_list->setFixedCols(1);

        // do-while because the first record is already current on entry.
        do {
            const int col = m_list->cols();
            // Each record adds a column: three records give four columns.
            m_list->setCols(col + 1);
            m_list->setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
            for (int i = 0; i < fieldCount; ++i) {
                const QVariant value = pRST.value(i);
                m_list->setText(i, col, value.isNull() ? QString() : value.toString());
            }
        } while (pRST.next());
        // next() returning false can mean either the end or an error; lastError tells which.
        if (pRST.lastError().isValid())
            throw Failure::fromSqlError(pRST.lastError());

        m_list->autoSize(0, m_list->cols() - 1, m_fgList->font());
        // Selects the first data cell.
        m_list->selectCell(0, 1);
        m_list->setRedraw(true);
    } catch (...) {
        // Whatever was filled stays on show.
        m_list->setRedraw(true);
        ReportError(QStringLiteral("frmSure_PickRST"));
    }
}

} // namespace hof
