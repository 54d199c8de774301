#pragma once

#include "database/ChainContext.h"
#include "reports/ReportRequest.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace hof {

class GridModel;
class GridView;
class QryDateGuard;
class StatusPanel;
struct ReportKind;

// The program's working window "分店產銷存日報表(預製生產)": the dates, the
// store, category and material lists and the options the reports read, the
// report buttons, the hidden work grids the store reports build in, and the
// status strip. Every control carries its design name as object name
// (control arrays as name + index: lblHead0, elapage1), so the rights check
// can find a button by name.
//
// Creating the window only builds the controls; Form_Load (run by start-up
// after the rights check) fills them and shows the window. What it works on
// (the chain connection, its dialect, the head-office settings, the session)
// belongs to the caller and outlives the window.
class fmHOF0318 : public QWidget
{
    Q_OBJECT
public:
    // chain: the run's connection (which the lists and reports read), its
    // dialect, head-office settings, configuration (the date style, the
    // reports' letterhead, the program id the saved choices are kept under)
    // and session.
    explicit fmHOF0318(const ChainContext &chain, QWidget *parent = nullptr);
    ~fmHOF0318() override;

    // The load steps: header tool tips, the user and the version in the
    // status strip, shown and painted, then InitForm. Runs once; later calls
    // do nothing.
    void Form_Load();
    // Business date, dates, the store, category and material lists, the
    // work grid layouts, the gross-profit button and the saved choices.
    void InitForm();

    // The customer application code from head office, upper-cased.
    const QString &custApp() const { return m_custApp; }

    // The selection as the reports read it, copied from the controls; with
    // materialPage, the material page's too.
    ReportRequest reportRequest(bool materialPage = false) const;

    // The click of a report's button: the report built from the controls
    // and handed to the preview window.
    void runReport(const ReportKind &kind);
    void cmdExit_Click();

    // The report buttons (disabled while a report is being built).
    QList<QPushButton *> reportButtons() const;

    // Runs a calendar pick for a date field: true and the picked display
    // text, or false. The calendar window by default; tests put a stand-in.
    using DatePicker = std::function<bool(QString &picked)>;
    void setDatePicker(DatePicker picker);

    // Controls.
    QLabel *lblHead(int index) const { return m_lblHead[index]; }
    QTabWidget *tabPage() const { return m_tabPage; }
    QLineEdit *txtDateB() const { return m_txtDateB; }
    QLineEdit *txtDateE() const { return m_txtDateE; }
    QLineEdit *txtQryDateB() const { return m_txtQryDateB; }
    QLineEdit *txtQryDateE() const { return m_txtQryDateE; }
    QLineEdit *txtStoreList() const { return m_txtStoreList; }
    QPushButton *cmdPrint() const { return m_cmdPrint; }
    QPushButton *cmdPrintStore() const { return m_cmdPrintStore; }
    QPushButton *cmdPrintSaleNet() const { return m_cmdPrintSaleNet; }
    QPushButton *cmdPrintA() const { return m_cmdPrintA; }
    QPushButton *cmdPrintC() const { return m_cmdPrintC; }
    QPushButton *cmdExit() const { return m_cmdExit; }
    QCheckBox *chkSelectAllType() const { return m_chkSelectAllType; }
    QCheckBox *chkSelectAllStore() const { return m_chkSelectAllStore; }
    QCheckBox *chkPrintSelect() const { return m_chkPrintSelect; }
    QCheckBox *chkPrintDetail() const { return m_chkPrintDetail; }
    QRadioButton *optByODAmt() const { return m_optByODAmt; }
    QRadioButton *optByODQty() const { return m_optByODQty; }
    StatusPanel *elaMsg() const { return m_elaMsg; }
    QLabel *lblStatus() const { return m_lblStatus; }

    // The grids and their views.
    GridModel *fgStore() const;
    GridModel *fgType() const;
    GridModel *fgMat() const;
    GridModel *fg1() const;
    GridModel *fg3() const;
    GridModel *fg4() const;
    GridView *fgStoreView() const { return m_fgStore; }
    GridView *fgTypeView() const { return m_fgType; }
    GridView *fgMatView() const { return m_fgMat; }
    GridView *fg1View() const { return m_fg1; }
    GridView *fg3View() const { return m_fg3; }
    GridView *fg4View() const { return m_fg4; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildHead();
    void buildStorePage(QWidget *page);
    void buildMaterialPage(QWidget *page);
    void buildWorkPage(QWidget *page);
    void buildStatusStrip();
    void connectSignals();

    // Sets up afresh the work grid (fg1 or fg4) the coming report does not
    // build in.
    void releaseOtherWorkGrid(const GridModel *kept);

    void saveChoice(const QString &key, const QString &value);
    void applySavedChoices();

    void dateDoubleClick(QLineEdit *field);

    QPushButton *reportButton(const ReportKind &kind) const;
    GridModel &workGrid(const ReportKind &kind) const;

    bool m_loaded = false;
    ChainContext m_chain;
    const DateStyle m_dateStyle;
    QString m_custApp;
    DatePicker m_datePicker;

    QFrame *m_elaHead = nullptr;
    QLabel *m_lblHead[3] = {};
    QTabWidget *m_tabPage = nullptr;

    QLabel *m_label2 = nullptr;
    QLabel *m_label4 = nullptr;
    QLineEdit *m_txtDateB = nullptr;
    QLineEdit *m_txtDateE = nullptr;
    QPushButton *m_cmdPrintStore = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdPrintSaleNet = nullptr;
    QCheckBox *m_chkSelectAllType = nullptr;
    QCheckBox *m_chkSelectAllStore = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QRadioButton *m_optByODAmt = nullptr;
    QRadioButton *m_optByODQty = nullptr;
    QGroupBox *m_frame4 = nullptr;
    GridView *m_fgStore = nullptr;
    QGroupBox *m_frame2 = nullptr;
    GridView *m_fgType = nullptr;

    QLabel *m_label1 = nullptr;
    QLabel *m_label3 = nullptr;
    QLineEdit *m_txtQryDateB = nullptr;
    QLineEdit *m_txtQryDateE = nullptr;
    QCheckBox *m_chkPrintSelect = nullptr;
    QCheckBox *m_chkPrintDetail = nullptr;
    QPushButton *m_cmdPrintA = nullptr;
    QPushButton *m_cmdPrintC = nullptr;
    GridView *m_fgMat = nullptr;

    GridView *m_fg3 = nullptr;
    QLineEdit *m_txtStoreList = nullptr;
    GridView *m_fg1 = nullptr;
    GridView *m_fg4 = nullptr;

    QFrame *m_elaSBar = nullptr;
    StatusPanel *m_elaMsg = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_cmdExit = nullptr;

    // The material page's date check. It goes first when the window is
    // destroyed, before QWidget deletes the controls it watches.
    std::unique_ptr<QryDateGuard> m_qryDateGuard;
};

} // namespace hof
