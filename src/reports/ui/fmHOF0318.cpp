/*
 * Builds and runs the HOF0318 report window: a head strip, three tab pages (store, material,
 * other) and a status strip, all placed by twips geometry. The constructor builds the widgets,
 * then connectSignals wires the buttons and saved choices and creates the QryDateGuard, which
 * checks the material page's two date fields. Form_Load runs once, fills the head and calls
 * InitForm, which loads the selection grids from the database and restores saved choices. Each
 * report button goes through runReport: it builds a ReportRequest from the controls, runs the
 * kind's builder into a hidden work grid and shows the result in the print preview.
 */
#include "reports/ui/fmHOF0318.h"

#include "database/DbConnection.h"
#include "database/HeadOffice.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "foundation/ErrorReport.h"
#include "foundation/GridModel.h"
#include "foundation/ProgramVersion.h"
#include "foundation/SettingsStore.h"
#include "foundation/StatusMessage.h"
#include "foundation/Twips.h"
#include "foundation/UiService.h"
#include "foundation/ui/GridView.h"
#include "foundation/ui/StatusPanel.h"
#include "foundation/ui/WindowHelpers.h"
#include "foundation/ui/frmFgDate.h"
#include "output/PreparedReport.h"
#include "output/ui/frmPrint.h"
#include "reports/ReportKind.h"
#include "reports/ReportProgress.h"
#include "reports/SelectionLists.h"
#include "reports/WorkGrid.h"
#include "reports/ui/FormControls.h"
#include "reports/ui/QryDateGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace hof {

using namespace form;

namespace {

// Design size of the window's client area, in twips.
constexpr int kWidth = 10905;
constexpr int kHeight = 8160;

// Saved choices live under the program's own section of the suite's store.
const QString kSettingsApp = QStringLiteral("HOF");

// Returns false, leaving picked untouched, when the calendar from frmFgDate::instance reports no
// pick; otherwise copies its DATEPICKED text.
bool calendarPick(const DateStyle &style, QString &picked)
{
    frmFgDate *calendar = frmFgDate::instance(style);
    if (!calendar->PickDate())
        return false;
    picked = calendar->DATEPICKED;
    return true;
}

} // namespace

// The date style is taken from chain.config once and used for every date read, written and picked
// by this window and its guard.
fmHOF0318::fmHOF0318(const ChainContext &chain, QWidget *parent)
    : QWidget(parent), m_chain(chain), m_dateStyle(DateStyle::of(chain.config))
{
    setObjectName(QStringLiteral("fmHOF0318"));
    setWindowTitle(QStringLiteral("fmHOF0318"));
    setFont(chineseFont(QStringLiteral("細明體"), 11.25));
    // A fixed size keeps the absolute twips geometry of every child control valid.
    setFixedSize(px(kWidth), px(kHeight));

    buildHead();

    m_tabPage = new QTabWidget(this);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_tabPage->setGeometry(Twips::toPixelRect(30, 540, 10785, 7035));
    auto *storePage = new QWidget;
    storePage->setObjectName(QStringLiteral("elapage0"));
    auto *materialPage = new QWidget;
    materialPage->setObjectName(QStringLiteral("vsElastic1"));
    auto *workPage = new QWidget;
    workPage->setObjectName(QStringLiteral("elapage1"));
    // Splitting on '|' gives three captions, in the same order as the addTab calls; index 1 is the
    // material page whose dates the guard checks.
    const QStringList captions = QStringLiteral("分店產銷存|用料分析|其它").split(QLatin1Char('|'));
    m_tabPage->addTab(storePage, captions[0]);
    m_tabPage->addTab(materialPage, captions[1]);
    m_tabPage->addTab(workPage, captions[2]);
    // buildStorePage must run before buildMaterialPage, which installs the event filter on the
    // store page's date fields as well as its own.
    buildStorePage(storePage);
    buildMaterialPage(materialPage);
    buildWorkPage(workPage);

    // connectSignals comes after every builder because it connects to their widgets and hands
    // several of them to the date guard.
    buildStatusStrip();
    connectSignals();

    // An empty picker selects the default calendar picker.
    setDatePicker({});
}

// Reset here, in the derived destructor body, because the child widgets are only destroyed later
// by the QWidget base destructor while the guard still holds raw pointers to them.
fmHOF0318::~fmHOF0318()
{
    // Closing the native window while the widget is torn down moves the
    // focus; the date check must not hear of it any more.
    m_qryDateGuard.reset();
}

void fmHOF0318::buildHead()
{
    m_elaHead = new QFrame(this);
    m_elaHead->setObjectName(QStringLiteral("elaHead"));
    m_elaHead->setGeometry(Twips::toPixelRect(0, 0, 10905, 495));
    m_elaHead->setFrameShape(QFrame::Panel);
    m_elaHead->setFrameShadow(QFrame::Raised);

    struct Head
    {
        QRect geometry;
        QFont font;
        QString text;
    };
    // The third label's text is only a placeholder: Form_Load writes the current date into it and
    // InitForm then replaces that with the business day.
    const Head heads[3] = {
        {Twips::toPixelRect(90, 120, 1830, 330), romanFont(15.75, false), QStringLiteral("HOF0318")},
        {Twips::toPixelRect(2520, 75, 5655, 405), chineseFont(QStringLiteral("細明體"), 18),
         QStringLiteral("分店產銷存日報表(預製生產)")},
        {Twips::toPixelRect(8070, 120, 2745, 330), romanFont(15.75, false), QStringLiteral("2000/00/00")},
    };
    // The count of 3 matches heads and m_lblHead; Form_Load reaches the labels by these indexes.
    for (int i = 0; i < 3; ++i) {
        QLabel *l = makeLabel(m_elaHead, QStringLiteral("lblHead%1").arg(i), heads[i].text, heads[i].font);
        l->setGeometry(heads[i].geometry);
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        m_lblHead[i] = l;
    }
}

void fmHOF0318::buildStorePage(QWidget *page)
{
    m_label2 = makeAutoLabel(page, QStringLiteral("Label2"), QStringLiteral("查詢日期區間"),
                             chineseFont(QStringLiteral("新細明體"), 12), 120, 570);
    setTextColour(m_label2, kDarkBlue);
    m_txtDateB = makeDateField(page, QStringLiteral("txtDateB"), Twips::toPixelRect(1740, 450, 1830, 405));
    m_label4 = makeAutoLabel(page, QStringLiteral("Label4"), QStringLiteral("～"),
                             chineseFont(QStringLiteral("新細明體"), 14.25), 1800, 1170);
    setTextColour(m_label4, kDarkBlue);
    m_txtDateE = makeDateField(page, QStringLiteral("txtDateE"), Twips::toPixelRect(2340, 1110, 1905, 405));

    m_cmdPrintStore = makeGreyButton(page, QStringLiteral("cmdPrintStore"), QStringLiteral("分店別列印"),
                                     Twips::toPixelRect(345, 1800, 1815, 750));
    m_cmdPrint = makeGreyButton(page, QStringLiteral("cmdPrint"), QStringLiteral("單日列印"),
                                Twips::toPixelRect(2640, 1800, 1650, 750));
    m_cmdPrintSaleNet =
        makeGreyButton(page, QStringLiteral("cmdPrintSaleNet"), QStringLiteral("分店產銷毛利表"),
                       Twips::toPixelRect(360, 2790, 1815, 750));
    // InitForm only ever shows buttons, and only head-office-only kinds when CustApp is RT, so a
    // button hidden here stays hidden otherwise.
    m_cmdPrintSaleNet->setVisible(false);

    m_chkSelectAllType = makeCheck(page, QStringLiteral("chkSelectAllType"), QStringLiteral("選擇全部的類別"),
                                   Twips::toPixelRect(180, 3840, 2805, 465));
    m_chkSelectAllStore =
        makeCheck(page, QStringLiteral("chkSelectAllStore"), QStringLiteral("選擇全部的分店"),
                  Twips::toPixelRect(180, 4380, 2805, 465));

    m_frame1 = makeFrame(page, QStringLiteral("Frame1"), QStringLiteral("報廢耗損率依據"),
                         Twips::toPixelRect(450, 5130, 3825, 1185));
    m_optByODAmt = new QRadioButton(QStringLiteral("金額"), m_frame1);
    m_optByODAmt->setObjectName(QStringLiteral("optByODAmt"));
    m_optByODAmt->setGeometry(Twips::toPixelRect(360, 480, 915, 405));
    m_optByODQty = new QRadioButton(QStringLiteral("數量"), m_frame1);
    m_optByODQty->setObjectName(QStringLiteral("optByODQty"));
    m_optByODQty->setGeometry(Twips::toPixelRect(1500, 480, 915, 405));
    for (QRadioButton *o : {m_optByODAmt, m_optByODQty})
        setBackground(o, kPanelBack);
    // Checked before connectSignals runs, so this default is not written to the settings store;
    // applySavedChoices may replace it.
    m_optByODAmt->setChecked(true);

    m_frame4 = makeFrame(page, QStringLiteral("Frame4"), QStringLiteral("指定分店"),
                         Twips::toPixelRect(4740, 120, 2115, 6195));
    m_fgStore = makeGrid(m_frame4, QStringLiteral("fgStore"), Twips::toPixelRect(90, 330, 1905, 5655));
    fgStore()->setFormatString(QStringLiteral("分店"));
    // A list box from the start: a current row highlighted before the marks
    // took over would look like a chosen store.
    fgStore()->setListBoxSelection(true);
    m_fgStore->horizontalHeader()->setStretchLastSection(true);

    m_frame2 = makeFrame(page, QStringLiteral("Frame2"), QStringLiteral("指定菜式類別"),
                         Twips::toPixelRect(6960, 120, 3675, 6195));
    m_fgType = makeGrid(m_frame2, QStringLiteral("fgType"), Twips::toPixelRect(150, 240, 3315, 5805));
    fgType()->setListBoxSelection(true);
    fgType()->setFormatString(QStringLiteral("類別編號|類別說明"));
    fgType()->setColWidth(0, 1200);
    m_fgType->horizontalHeader()->setStretchLastSection(true);

    // The user fills in the dates, then picks and prints.
    QWidget::setTabOrder(m_txtDateB, m_txtDateE);
    QWidget::setTabOrder(m_txtDateE, m_cmdPrintStore);
    QWidget::setTabOrder(m_cmdPrintStore, m_cmdPrint);
    QWidget::setTabOrder(m_cmdPrint, m_cmdPrintSaleNet);
    QWidget::setTabOrder(m_cmdPrintSaleNet, m_chkSelectAllType);
    QWidget::setTabOrder(m_chkSelectAllType, m_chkSelectAllStore);
    QWidget::setTabOrder(m_chkSelectAllStore, m_optByODAmt);
    QWidget::setTabOrder(m_optByODAmt, m_optByODQty);
    QWidget::setTabOrder(m_optByODQty, m_fgStore);
    QWidget::setTabOrder(m_fgStore, m_fgType);
}

void fmHOF0318::buildMaterialPage(QWidget *page)
{
    m_label1 = makeAutoLabel(page, QStringLiteral("Label1"), QStringLiteral("查詢日期區間"),
                             chineseFont(QStringLiteral("新細明體"), 12), 90, 495);
    setTextColour(m_label1, kDarkBlue);
    m_txtQryDateB =
        makeDateField(page, QStringLiteral("txtQryDateB"), Twips::toPixelRect(1710, 420, 1830, 405));
    m_label3 = makeAutoLabel(page, QStringLiteral("Label3"), QStringLiteral("～"),
                             chineseFont(QStringLiteral("新細明體"), 14.25), 3705, 480);
    setTextColour(m_label3, kDarkBlue);
    m_txtQryDateE =
        makeDateField(page, QStringLiteral("txtQryDateE"), Twips::toPixelRect(4170, 420, 1830, 405));

    m_chkPrintSelect = makeCheck(page, QStringLiteral("chkPrintSelect"), QStringLiteral("只列印選擇主料"),
                                 Twips::toPixelRect(1650, 1230, 2175, 465));
    m_chkPrintDetail = makeCheck(page, QStringLiteral("chkPrintDetail"), QStringLiteral("列印各品項明細"),
                                 Twips::toPixelRect(1650, 1740, 2355, 465));
    m_cmdPrintA = makePlainButton(page, QStringLiteral("cmdPrintA"), QStringLiteral("生產用料分析表(A)"),
                                  Twips::toPixelRect(1980, 2730, 2715, 855));
    m_cmdPrintC = makePlainButton(page, QStringLiteral("cmdPrintC"), QStringLiteral("配送用料分析表(C)"),
                                  Twips::toPixelRect(1980, 3840, 2715, 855));
    m_fgMat = makeGrid(page, QStringLiteral("fgMat"), Twips::toPixelRect(6210, 150, 4395, 6285));

    QWidget::setTabOrder(m_txtQryDateB, m_txtQryDateE);
    QWidget::setTabOrder(m_txtQryDateE, m_chkPrintSelect);
    QWidget::setTabOrder(m_chkPrintSelect, m_chkPrintDetail);
    QWidget::setTabOrder(m_chkPrintDetail, m_cmdPrintA);
    QWidget::setTabOrder(m_cmdPrintA, m_cmdPrintC);
    QWidget::setTabOrder(m_cmdPrintC, m_fgMat);

    // The window's own filter handles double-click picking, selection on focus and keys; the guard
    // separately filters the whole application for focus moves.
    for (QLineEdit *field : {m_txtDateB, m_txtDateE, m_txtQryDateB, m_txtQryDateE})
        field->installEventFilter(this);
}

void fmHOF0318::buildWorkPage(QWidget *page)
{
    // fg3 stays visible on the 其它 page, while fg1 and fg4 below are hidden work grids that reports
    // are built into.
    m_fg3 = makeGrid(page, QStringLiteral("fg3"), Twips::toPixelRect(810, 2040, 3795, 3495));

    m_txtStoreList = new QLineEdit(page);
    m_txtStoreList->setObjectName(QStringLiteral("txtStoreList"));
    m_txtStoreList->setGeometry(Twips::toPixelRect(1035, 240, 9480, 375));
    m_txtStoreList->setFont(chineseFont(QStringLiteral("新細明體"), 14.25));
    m_txtStoreList->setReadOnly(true);
    // Hidden and read-only; runReport keeps its text across a build and writes back whatever the
    // build left in its copy.
    m_txtStoreList->setVisible(false);

    m_fg1 = makeGrid(page, QStringLiteral("fg1"), Twips::toPixelRect(7710, 870, 2850, 5490));
    m_fg1->setVisible(false);
    m_fg4 = makeGrid(page, QStringLiteral("fg4"), Twips::toPixelRect(4740, 870, 2850, 4470));
    m_fg4->setVisible(false);
}

void fmHOF0318::buildStatusStrip()
{
    // This whole strip, with its message panel and exit button, is the guard's way out, so clicks
    // anywhere in it never trigger the query date check.
    m_elaSBar = new QFrame(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaSBar->setGeometry(Twips::toPixelRect(0, 7605, 10905, 555));
    m_elaSBar->setFrameShape(QFrame::Panel);
    m_elaSBar->setFrameShadow(QFrame::Raised);

    m_elaMsg = new StatusPanel(m_elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setGeometry(Twips::toPixelRect(120, 105, 7935, 360));

    m_lblStatus = makeLabel(m_elaSBar, QStringLiteral("lblStatus"), QStringLiteral("連線狀態"),
                            chineseFont(QStringLiteral("細明體"), 11.25));
    QFont underlined = m_lblStatus->font();
    underlined.setUnderline(true);
    m_lblStatus->setFont(underlined);
    m_lblStatus->setGeometry(Twips::toPixelRect(8130, 195, 1470, 330));
    m_lblStatus->setAlignment(Qt::AlignCenter);

    // The & makes Z the exit button's mnemonic.
    m_cmdExit = makeGreyButton(m_elaSBar, QStringLiteral("cmdExit"), QStringLiteral("&Z結束"),
                               Twips::toPixelRect(9675, 60, 1110, 450));
}

void fmHOF0318::connectSignals()
{
    // Each report kind's button is looked up by object name through reportButton and runs that
    // kind through runReport.
    for (const ReportKind &kind : reportKinds())
        connect(reportButton(kind), &QPushButton::clicked, this, [this, &kind] { runReport(kind); });
    connect(m_cmdExit, &QPushButton::clicked, this, &fmHOF0318::cmdExit_Click);

    // Stored as "1" or "0", which applySavedChoices reads back with toInt() == 1; the ticks set by
    // applySavedChoices also fire these and write the same values back.
    connect(m_chkSelectAllStore, &QCheckBox::toggled, this, [this](bool on) {
        saveChoice(QStringLiteral("chkSelectAllStore"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_chkSelectAllType, &QCheckBox::toggled, this, [this](bool on) {
        saveChoice(QStringLiteral("chkSelectAllType"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // Only the button being switched on saves, so one change of choice writes ODRate once rather
    // than twice.
    connect(m_optByODAmt, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            saveChoice(QStringLiteral("ODRate"), QStringLiteral("AMT"));
    });
    connect(m_optByODQty, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            saveChoice(QStringLiteral("ODRate"), QStringLiteral("QTY"));
    });

    // Clears the status message, such as a date format error, on any page change or a click on the
    // panel itself.
    connect(m_tabPage, &QTabWidget::currentChanged, this, [this] { m_elaMsg->setCaption(QString()); });
    connect(m_elaMsg, &StatusPanel::clicked, this, [this] { m_elaMsg->setCaption(QString()); });

    // Created last, once every widget it is given exists.
    m_qryDateGuard = std::make_unique<QryDateGuard>(m_dateStyle, this, m_txtQryDateB, m_txtQryDateE,
                                                    m_tabPage, m_elaSBar, m_elaMsg);
}

// Each accessor returns the GridModel behind its grid view; the widgets are created in the build
// methods and live as long as the window.
GridModel *fmHOF0318::fgStore() const
{
    return m_fgStore->grid();
}

GridModel *fmHOF0318::fgType() const
{
    return m_fgType->grid();
}

GridModel *fmHOF0318::fgMat() const
{
    return m_fgMat->grid();
}

GridModel *fmHOF0318::fg1() const
{
    return m_fg1->grid();
}

GridModel *fmHOF0318::fg3() const
{
    return m_fg3->grid();
}

GridModel *fmHOF0318::fg4() const
{
    return m_fg4->grid();
}

// A null picker is replaced by one that opens the calendar with the window's date style, captured
// by value.
void fmHOF0318::setDatePicker(DatePicker picker)
{
    if (!picker)
        picker = [style = m_dateStyle](QString &picked) { return calendarPick(style, picked); };
    m_datePicker = std::move(picker);
}

// The set runReport disables during a build, hidden buttons included; their enabled state, not
// their visibility, is what gets restored.
QList<QPushButton *> fmHOF0318::reportButtons() const
{
    return {m_cmdPrintStore, m_cmdPrint, m_cmdPrintSaleNet, m_cmdPrintA, m_cmdPrintC};
}

void fmHOF0318::Form_Load()
{
    // m_loaded is set before any work, so a failure partway through is reported once and never
    // retried.
    if (m_loaded)
        return;
    m_loaded = true;
    try {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        if (program.isFile())
            m_lblHead[0]->setToolTip(QStringLiteral("檔案日期:") +
                                     program.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        m_lblHead[1]->setToolTip(QStringLiteral("V") + ProgramVersion::text());
        // InitForm later overwrites this with the business day from the settings.
        m_lblHead[2]->setText(DBDateDisp(m_dateStyle, currentDate()));
        m_lblStatus->setText(m_chain.session.gsUserID);
        m_lblStatus->setToolTip(m_chain.connection.dataSource());
        m_elaMsg->setCaption(QStringLiteral("V.") + ProgramVersion::text());
        show();
        // Painted before the lists are read from the database.
        ui().processEvents();
        InitForm();
    } catch (...) {
        ReportError(QStringLiteral("Form_Load"));
    }
}

void fmHOF0318::InitForm()
{
    try {
        QString custApp;
        getParamValue(m_chain.connection, m_chain.dialect, QStringLiteral("CustApp"), custApp);
        // Upper-cased so the comparison with "RT" below does not depend on how the parameter is
        // stored.
        m_custApp = custApp.toUpper();

        m_lblHead[2]->setText(QStringLiteral("營業日:") + m_chain.settings.gsYesterday);

        // All four date fields start on the day before the current date, in the field's display
        // form for the window's style.
        const QString yesterday = DateFieldText(m_dateStyle, currentDate().addDays(-1));
        m_txtDateB->setText(yesterday);
        m_txtDateE->setText(yesterday);
        m_txtQryDateB->setText(yesterday);
        m_txtQryDateE->setText(yesterday);

        GridModel &store = *fgStore();
        SelectionLists::loadStores(m_chain.connection, m_dateStyle, store);
        store.setListBoxSelection(true);

        GridModel &type = *fgType();
        SelectionLists::loadTypes(m_chain.connection, m_dateStyle, type);

        m_tabPage->setCurrentIndex(0);

        GridModel &mat = *fgMat();
        // Six columns and a single row are set before the header and the load; column 4 alone is
        // right-aligned, the rest left, all vertically centred, with centred headings.
        mat.setCols(6);
        mat.setRows(1);
        mat.setListBoxSelection(true);
        mat.setFormatString(SelectionLists::materialHeader());
        for (int c = 0; c < 6; ++c) {
            mat.setFixedAlignment(c, Qt::AlignCenter);
            mat.setColAlignment(c, (c == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        SelectionLists::loadMaterials(m_chain.connection, m_dateStyle, mat);
        // Column widths are fitted across columns 0 to 5 after the rows are loaded, so they match
        // the loaded text.
        mat.autoSize(0, 5, m_fgMat->font());

        // The same setup calls that releaseOtherWorkGrid uses to empty a work grid.
        WorkGrid::setUpFg1(*fg1());
        WorkGrid::setUpFg4(*fg4());

        // The head office's own reports are offered only to installations
        // set up for them.
        for (const ReportKind &kind : reportKinds()) {
            // Buttons are only made visible here, never hidden, so any button visible from
            // construction stays visible for every installation.
            if (kind.headOfficeOnly && m_custApp == QLatin1String("RT"))
                reportButton(kind)->setVisible(true);
        }

        applySavedChoices();

        m_tabPage->setCurrentIndex(0);
        FormToCenter(this);
    } catch (...) {
        ReportError(QStringLiteral("InitForm"));
    }
}

void fmHOF0318::applySavedChoices()
{
    // A missing or non-numeric value reads as 0 and leaves the box unticked.
    const QString section = m_chain.config.programId();
    const auto ticked = [&](const QString &key) {
        return SettingsStore::GetSetting(kSettingsApp, section, key).trimmed().toInt() == 1;
    };
    m_chkSelectAllType->setChecked(ticked(QStringLiteral("chkSelectAllType")));
    m_chkSelectAllStore->setChecked(ticked(QStringLiteral("chkSelectAllStore")));
    // Missing ODRate defaults to "AMT"; any other stored text, such as "amt" or "QTY", selects
    // quantity.
    if (SettingsStore::GetSetting(kSettingsApp, section, QStringLiteral("ODRate"), QStringLiteral("AMT")) ==
        QLatin1String("AMT"))
        m_optByODAmt->setChecked(true);
    else
        m_optByODQty->setChecked(true);
}

void fmHOF0318::saveChoice(const QString &key, const QString &value)
{
    // A choice that cannot be remembered is not worth interrupting the user.
    try {
        // Stored under the HOF application name and this configuration's program id, the same pair
        // applySavedChoices reads.
        SettingsStore::SaveSetting(kSettingsApp, m_chain.config.programId(), key, value);
    } catch (...) {
    }
}

// The store page's dates, selections and rate basis go into every request; the material grid,
// query dates and print options only when materialPage is true, otherwise fgMat is passed as null.
ReportRequest fmHOF0318::reportRequest(bool materialPage) const
{
    ReportRequest request;
    request.dialect = m_chain.dialect;
    request.dateStyle = m_dateStyle;
    request.letterhead = Letterhead::of(m_chain.config);
    request.dateBText = m_txtDateB->text();
    request.dateEText = m_txtDateE->text();
    SelectionLists::fillRequest(request, *fgStore(), *fgType(), materialPage ? fgMat() : nullptr);
    request.selectAllStores = m_chkSelectAllStore->isChecked();
    request.selectAllTypes = m_chkSelectAllType->isChecked();
    request.byAmount = m_optByODAmt->isChecked();
    if (materialPage) {
        request.qryDateBText = m_txtQryDateB->text();
        request.qryDateEText = m_txtQryDateE->text();
        request.printSelect = m_chkPrintSelect->isChecked();
        request.printDetail = m_chkPrintDetail->isChecked();
    }
    return request;
}

QPushButton *fmHOF0318::reportButton(const ReportKind &kind) const
{
    // Found by object name among the window's descendants, so it returns null when no button
    // carries kind.button.
    return findChild<QPushButton *>(kind.button);
}

GridModel &fmHOF0318::workGrid(const ReportKind &kind) const
{
    switch (kind.grid) {
    case ReportKind::Grid::Fg3:
        return *fg3();
    case ReportKind::Grid::Fg4:
        return *fg4();
    case ReportKind::Grid::Fg1:
        break;
    }
    // Fg1, and any value the switch does not name, fall through to fg1.
    return *fg1();
}

void fmHOF0318::runReport(const ReportKind &kind)
{
    // The builders let window events run while they work; a second click
    // on a report button must not start a build over the running one.
    if (ReportBuildLock::busy())
        return;
    // isEnabledTo records each button's own state relative to the window, so the restore below
    // gives back exactly what was enabled before the build.
    QList<QPair<QPushButton *, bool>> buttons;
    for (QPushButton *b : reportButtons()) {
        buttons.append({b, b->isEnabledTo(this)});
        b->setEnabled(false);
    }
    // A QPointer, so a focus widget destroyed during the build reads as null instead of dangling.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QString storeList = m_txtStoreList->text();
    try {
        // A preview left open would show a report the user may take for
        // the one being built.
        frmPrint::hideShown();
        // Its report is about to be replaced: the memory it holds is free
        // for the new build, as are the rows of the other work grid.
        frmPrint::dropShown();
        // The grid kept is the one this kind builds into; for a Fg3 report both fg1 and fg4 are
        // emptied.
        releaseOtherWorkGrid(&workGrid(kind));
        ReportRequest request = reportRequest(kind.needsMaterials);
        request.paper = frmPrint::reportPaper();
        ReportBuild build{m_chain.connection, std::move(request), workGrid(kind), *m_elaMsg, storeList};
        // Only kinds with a modal preview give the builder hooks to disable the window and show
        // the wait cursor while it works.
        if (kind.modalPreview) {
            build.enableWindow = [this](bool on) { setEnabled(on); };
            build.windowCursor = [this](bool busy) { busy ? setCursor(Qt::WaitCursor) : unsetCursor(); };
        }
        ReportOutcome outcome = kind.build(build);
        if (outcome.isBuilt() && kind.modalPreview) {
            // The window waits disabled until the user leaves the preview.
            setEnabled(false);
            // Re-enabled only once showReportModal returns.
            frmPrint::instance()->showReportModal(outcome.takeReport());
            setEnabled(true);
        } else if (outcome.isBuilt()) {
            frmPrint::instance()->showReport(outcome.takeReport());
        }
    } catch (...) {
        // A hook may have left the window disabled when the build threw.
        setEnabled(true);
        ReportError(kind.label);
    }
    // Runs after a failure as well, like the button restore below.
    m_txtStoreList->setText(storeList);
    for (const auto &b : buttons)
        b.first->setEnabled(b.second);
    // Focus goes back only to a widget still in this window, visible and enabled; otherwise it
    // stays where the build left it.
    if (focus && focus->window() == this && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

void fmHOF0318::releaseOtherWorkGrid(const GridModel *kept)
{
    // The hidden work grids hold the last report built in them until the
    // next one sets them up afresh; a report built in the other grid does
    // not need those rows, and two large reports one after the other would
    // otherwise hold the figures of both. Called only when no build runs
    // (runReport refuses a click during one), so no build's grid is touched.
    if (kept != fg1())
        WorkGrid::setUpFg1(*fg1());
    if (kept != fg4())
        WorkGrid::setUpFg4(*fg4());
}

void fmHOF0318::cmdExit_Click()
{
    try {
        m_elaMsg->setCaption(QString());
        // Only a Yes ends the program; No, or any exception, leaves the window open.
        if (ui().messageBox(QStringLiteral("確定要離開嗎?"), MsgButtons::YesNo, MsgIcon::Information,
                            appTitle()) == vbYes)
            ui().exitProgram(0);
    } catch (...) {
    }
}

void fmHOF0318::closeEvent(QCloseEvent *event)
{
    try {
        m_elaMsg->setCaption(QString());
        // isEnabledTo ignores the window's own enabled state, so disabling the whole window during
        // a modal preview does not bypass the question here.
        if (m_cmdExit->isEnabledTo(this)) {
            // The question decides; a Yes ends the program from inside it.
            event->ignore();
            cmdExit_Click();
            return;
        }
    } catch (...) {
    }
    // Reached only when the exit button is itself disabled within the window, or when asking
    // threw; the close then goes ahead.
    event->accept();
}

void fmHOF0318::dateDoubleClick(QLineEdit *field)
{
    // True only for the two query date fields on the material page.
    const bool materialPage = m_qryDateGuard->field(field) != nullptr;
    try {
        QString picked;
        // A picked date is written without a check here; for the query fields the guard checks it
        // when the focus leaves.
        if (m_datePicker(picked))
            field->setText(picked);
    } catch (...) {
        // The store page's dates are checked by the reports; a failed pick
        // there just leaves the text as it was.
        if (materialPage)
            ReportError(field == m_txtQryDateB ? QStringLiteral("fmHOF0318_txtQryDateB_DblClick")
                                               : QStringLiteral("fmHOF0318_txtQryDateE_DblClick"));
    }
}

bool fmHOF0318::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtDateB || watched == m_txtDateE || watched == m_txtQryDateB ||
        watched == m_txtQryDateE) {
        auto *field = static_cast<QLineEdit *>(watched);
        const bool materialPage = m_qryDateGuard->field(field) != nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // Swallowed for all four fields, so a double-click opens the picker instead of
            // selecting a word.
            dateDoubleClick(field);
            return true;
        case QEvent::FocusIn:
            if (materialPage) {
                // Only the material page's fields select their whole text on entry; the store
                // page's fields keep the cursor where it lands.
                SelAllText(field);
                // A click places the cursor after the focus arrived.
                if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
                    QPointer<QLineEdit> guarded(field);
                    // Reselects after this turn of the event loop, since the click that brought
                    // the focus then places the cursor; the QPointer and hasFocus check skip a
                    // field gone or left meanwhile.
                    QTimer::singleShot(0, field, [guarded] {
                        if (guarded && guarded->hasFocus())
                            SelAllText(guarded);
                    });
                }
            }
            break;
        case QEvent::KeyPress:
            if (materialPage) {
                const auto *keyEvent = static_cast<QKeyEvent *>(event);
                const int key = keyEvent->key();
                // Ctrl+Tab and Ctrl+PgUp/PgDn change the page, which would
                // hide the field unchecked.
                if ((keyEvent->modifiers() & Qt::ControlModifier) &&
                    (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp ||
                     key == Qt::Key_PageDown) &&
                    !m_qryDateGuard->validate(field))
                    return true;
                // Return and Enter are passed on to KeyDownToTab first and only then swallowed, so
                // the line edit itself never acts on them.
                KeyDownToTab(key, field);
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    return true;
            }
            break;
        default:
            break;
        }
    }
    // Every other event, and every event of other watched objects, goes to the base class so
    // normal handling continues.
    return QWidget::eventFilter(watched, event);
}

} // namespace hof
