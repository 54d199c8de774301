#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QPushButton;
class QSqlQuery;

namespace hof {

template <class T> class SharedWindow;

class GridModel;
class GridView;
class StatusPanel;

// The system's own modal message box: a message, one or two buttons and
// optionally the records of a result set below the message. One instance,
// created on first use and only hidden after each answer.
class frmSure : public QDialog
{
    Q_OBJECT
public:
    static frmSure *instance();

    // True for the first button; false for the second, for closing the
    // window, and when the dialog could not be shown. pvReturn "N" (any
    // case) shows the first button only.
    bool SHOWMSG(const QString &pvMsg, const QString &pvTitle = QStringLiteral("訊息視窗"),
                 const QString &pvReturn = QStringLiteral("Y"), QSqlQuery *pRST = nullptr,
                 const QString &pvButtonOKTitle = QStringLiteral("確定"),
                 const QString &pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false);

    // The records of the result set, transposed: field names in the fixed
    // first column, one column per record.
    void PickRST(QSqlQuery &pRST);

    // The window height of the last call in twips, title bar and border
    // included: 4200 (short) or 5910.
    int heightTwips() const { return m_heightTwips; }

    QFrame *ela1() const { return m_ela1; }
    StatusPanel *elaMsg() const { return m_elaMsg; }
    QFrame *elaList() const { return m_elaList; }
    GridView *fgList() const { return m_fgList; }
    GridModel *list() const { return m_list; }
    QFrame *elaSure() const { return m_elaSure; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

public slots:
    void reject() override;

private:
    friend class SharedWindow<frmSure>;
    explicit frmSure(QWidget *parent = nullptr);
    void Form_Load();
    void layoutForHeight(int heightTwips, bool listShown);

    QFrame *m_ela1 = nullptr;
    StatusPanel *m_elaMsg = nullptr;
    QFrame *m_elaList = nullptr;
    GridModel *m_list = nullptr;
    GridView *m_fgList = nullptr;
    QFrame *m_elaSure = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_answer = false;
    int m_heightTwips = 5910;
};

} // namespace hof
