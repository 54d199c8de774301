/*
 * Tests the modal message dialog frmSure by queuing a timer callback before each blocking SHOWMSG
 * call. The callback waits until the singleton dialog is the active modal widget, copies its
 * title, message, size, geometry and button states into a Seen, and then clicks, closes or presses
 * Esc so that SHOWMSG returns. Each test then checks the returned answer and the recorded layout
 * against twip sizes converted to pixels. An in-memory SQLite connection opened once in
 * initTestCase supplies result sets for the list cases. The last tests reach the same dialog and
 * QMessageBox through WidgetUiService.
 */
#include "foundation/GridModel.h"
#include "foundation/Twips.h"
#include "foundation/ui/StatusPanel.h"
#include "foundation/ui/WidgetUiService.h"
#include "foundation/ui/frmSure.h"

#include "RecordingUi.h"
#include "TestEnv.h"

#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

using namespace hof;
using namespace hof::test;

namespace {

// What the dialog looked like while it waited for the answer.
struct Seen
{
    // Set only inside the callback, so false means SHOWMSG returned without the dialog ever
    // becoming the active modal widget.
    bool shown = false;
    QString title;
    QString message;
    // Taken from dlg->size(); heights compares it with the design height minus the 510-twip frame.
    QSize client;
    // The tests measure the OK and Cancel rectangles against this band's own width and height, so
    // those rectangles are treated as relative to the band.
    QRect band;
    QRect ok;
    QRect cancel;
    bool cancelVisible = false;
    bool messageVisible = false;
    bool listVisible = false;
    QString okText;
    QString cancelText;
};

// Runs fn once the modal dialog is on screen (SHOWMSG lets pending events
// run before it shows itself, so a plain zero timer would fire too early).
void whenShown(const std::function<void(frmSure *)> &fn)
{
    // Retries every 10 ms by calling itself again until the dialog is both visible and the active
    // modal widget. The action therefore runs inside SHOWMSG's modal loop. If neither condition is
    // ever met, it keeps retrying.
    QTimer::singleShot(10, [fn] {
        frmSure *dlg = frmSure::instance();
        if (!dlg->isVisible() || QApplication::activeModalWidget() != dlg) {
            whenShown(fn);
            return;
        }
        fn(dlg);
    });
}

// Records the dialog, then answers with the given action.
void answerWith(Seen *seen, const std::function<void(frmSure *)> &action)
{
    // Every field is read before action runs, because clicking or closing hides the dialog and
    // later reads would see it gone.
    whenShown([seen, action](frmSure *dlg) {
        seen->shown = true;
        seen->title = dlg->windowTitle();
        seen->message = dlg->elaMsg()->caption();
        seen->client = dlg->size();
        seen->band = dlg->elaSure()->geometry();
        seen->ok = dlg->cmdOK()->geometry();
        seen->cancel = dlg->cmdCancel()->geometry();
        seen->cancelVisible = dlg->cmdCancel()->isVisible();
        seen->messageVisible = dlg->ela1()->isVisible();
        seen->listVisible = dlg->elaList()->isVisible();
        seen->okText = dlg->cmdOK()->text();
        seen->cancelText = dlg->cmdCancel()->text();
        action(dlg);
    });
}

void clickOk(frmSure *dlg)
{
    QTest::mouseClick(dlg->cmdOK(), Qt::LeftButton);
}
void clickCancel(frmSure *dlg)
{
    QTest::mouseClick(dlg->cmdCancel(), Qt::LeftButton);
}

// Uses the one-argument Twips::toPixels. At 96 dpi, 15 twips make one pixel, so px(1875) is 125.
int px(int twips)
{
    return Twips::toPixels(twips);
}

} // namespace

class tst_frmSure : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A named connection, so later tests fetch it with QSqlDatabase::database. The in-memory
        // data lasts as long as the connection stays open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("frmsure"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (ID TEXT, NAME TEXT, QTY INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES ('A01', '滷肉飯', 12)")));
        // NAME is NULL here, so resultSets can check that a null cell shows as empty text, as in
        // "NAME|滷肉飯|".
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES ('A02', NULL, 3)")));
    }

    void oneButton_data()
    {
        QTest::addColumn<QString>("answerKind");
        // Both the upper and lower case answer kinds must give the single-button layout.
        QTest::newRow("N") << QStringLiteral("N");
        QTest::newRow("n lower case") << QStringLiteral("n");
    }

    void oneButton()
    {
        QFETCH(QString, answerKind);
        Seen seen;
        // Queued before SHOWMSG, because SHOWMSG does not return until a button is pressed.
        answerWith(&seen, clickOk);
        QVERIFY(frmSure::instance()->SHOWMSG(QStringLiteral("所選擇的類別無菜式"), QStringLiteral("訊息視窗"),
                                             answerKind));
        QVERIFY(seen.shown);
        QVERIFY(!seen.cancelVisible);
        QVERIFY(seen.messageVisible);
        QVERIFY(!seen.listVisible);
        QCOMPARE(seen.message, QStringLiteral("所選擇的類別無菜式"));
        QCOMPARE(seen.title, QStringLiteral("訊息視窗"));
        QCOMPARE(seen.okText, QStringLiteral("確定"));
        // The button sits in the middle of the band.
        QCOMPARE(seen.ok.width(), px(1875));
        // Centring uses integer halving. At 96 dpi the band is px(6195) = 413 and the button is
        // 125, so (413 - 125) / 2 = 144 = px(2160). The tolerance of 1 allows for rounding at
        // other resolutions.
        QCOMPARE(seen.ok.x(), (seen.band.width() - seen.ok.width()) / 2);
        QVERIFY(qAbs(seen.ok.x() - px(2160)) <= 1);
        QVERIFY(!frmSure::instance()->isVisible());
    }

    void twoButtonsEqualGaps()
    {
        Seen seen;
        answerWith(&seen, clickCancel);
        // The arguments are message, title, answer kind "Y", no query, then the OK and Cancel
        // captions. Clicking Cancel must make SHOWMSG return false.
        QVERIFY(!frmSure::instance()->SHOWMSG(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開"),
                                              QStringLiteral("Y"), nullptr, QStringLiteral("是"),
                                              QStringLiteral("否")));
        QVERIFY(seen.cancelVisible);
        QCOMPARE(seen.title, QStringLiteral("離開"));
        QCOMPARE(seen.okText, QStringLiteral("是"));
        QCOMPARE(seen.cancelText, QStringLiteral("否"));
        QCOMPARE(seen.band.width(), px(6195));
        QCOMPARE(seen.band.height(), px(795));
        const int left = seen.ok.x();
        const int between = seen.cancel.x() - (seen.ok.x() + seen.ok.width());
        const int right = seen.band.width() - (seen.cancel.x() + seen.cancel.width());
        // The gaps come out equal because 815 * 3 + 1875 * 2 = 6195, the band width in twips. The
        // right gap may differ by up to 2 pixels from per-value rounding.
        QVERIFY2(qAbs(left - px(815)) <= 1, qPrintable(QString::number(left)));
        QCOMPARE(between, left);
        QVERIFY(qAbs(right - left) <= 2);
        QCOMPARE(seen.ok.y(), seen.cancel.y());
        // Within the band vertically.
        QVERIFY(seen.ok.y() >= 0 && seen.ok.bottom() < seen.band.height());
    }

    void heights_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shortSize");
        QTest::addColumn<int>("heightTwips");
        QTest::addColumn<bool>("messageVisible");
        // The full layout has a design height of 5910 twips and the short one 4200. A message of
        // only spaces, or a null one, hides the message label in either size.
        QTest::newRow("full") << QStringLiteral("請先點選要列印的菜式類別(可多選)..") << false << 5910
                              << true;
        QTest::newRow("short") << QStringLiteral("請先點選要列印的菜式類別(可多選)..") << true << 4200
                               << true;
        QTest::newRow("blank message, full") << QStringLiteral("   ") << false << 5910 << false;
        QTest::newRow("blank message, short") << QStringLiteral("   ") << true << 4200 << false;
        QTest::newRow("empty message") << QString() << false << 5910 << false;
    }

    void heights()
    {
        QFETCH(QString, message);
        QFETCH(bool, shortSize);
        QFETCH(int, heightTwips);
        QFETCH(bool, messageVisible);
        Seen seen;
        answerWith(&seen, clickOk);
        frmSure *dlg = frmSure::instance();
        dlg->SHOWMSG(message, QStringLiteral("訊息視窗"), QStringLiteral("N"), nullptr,
                     QStringLiteral("確定"), QStringLiteral("取消"), shortSize);
        // heightTwips follows shortSize here because no result set is passed.
        QCOMPARE(dlg->heightTwips(), heightTwips);
        QCOMPARE(seen.messageVisible, messageVisible);
        // The design heights include a 510-twip title bar and border.
        QCOMPARE(seen.client, QSize(px(6195), px(heightTwips - 510)));
        // The button band stays on the bottom edge.
        QCOMPARE(seen.band.bottom(), seen.client.height() - 1);
        QCOMPARE(seen.band.x(), 0);
    }

    void closingAnswersFalse_data()
    {
        QTest::addColumn<int>("how");
        // how 0 closes the window through close(); how 1 sends an Esc key.
        QTest::newRow("close button") << 0;
        QTest::newRow("Esc") << 1;
    }

    void closingAnswersFalse()
    {
        QFETCH(int, how);
        frmSure *dlg = frmSure::instance();
        // An earlier "yes" does not carry over to a closed window.
        whenShown(clickOk);
        QVERIFY(dlg->SHOWMSG(QStringLiteral("a")));
        Seen seen;
        // how is captured by value, because the lambda runs later from the timer inside SHOWMSG's
        // loop.
        answerWith(&seen, [how](frmSure *d) {
            if (how == 0)
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(!dlg->SHOWMSG(QStringLiteral("b")));
        QVERIFY(seen.shown);
        QVERIFY(!dlg->isVisible());
        // Still the same instance, ready for the next call.
        QCOMPARE(frmSure::instance(), dlg);
    }

    void resultSets_data()
    {
        QTest::addColumn<QString>("sql");
        // Records become columns. Each string is one grid row: the field name, then that field's
        // value in each record. So cols is 1 plus the number of records; for example, two records
        // give 3 columns.
        QTest::addColumn<QStringList>("rows"); // cells of each row joined by "|"
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("listVisible");
        // An empty result still gives the heading column, so cols is 1, with no rows and the list
        // hidden.
        QTest::newRow("empty") << QStringLiteral("SELECT ID FROM t WHERE 1 = 0") << QStringList() << 1
                               << false;
        QTest::newRow("one field, one record") << QStringLiteral("SELECT ID FROM t WHERE ID = 'A01'")
                                               << QStringList{QStringLiteral("ID|A01")} << 2 << true;
        QTest::newRow("three fields, two records")
            << QStringLiteral("SELECT ID, NAME, QTY FROM t ORDER BY ID")
            << QStringList{QStringLiteral("ID|A01|A02"), QStringLiteral("NAME|滷肉飯|"),
                           QStringLiteral("QTY|12|3")}
            << 3 << true;
    }

    void resultSets()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        QFETCH(int, cols);
        QFETCH(bool, listVisible);

        QSqlQuery q(QSqlDatabase::database(QStringLiteral("frmsure")));
        // Forward-only, so SHOWMSG has to read the result in a single pass.
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        Seen seen;
        answerWith(&seen, clickOk);
        frmSure *dlg = frmSure::instance();
        dlg->SHOWMSG(QStringLiteral("以下資料:"), QStringLiteral("訊息視窗"), QStringLiteral("Y"), &q,
                     QStringLiteral("確定"), QStringLiteral("取消"), true);
        QCOMPARE(seen.listVisible, listVisible);
        GridModel *list = dlg->list();
        QCOMPARE(list->cols(), cols);
        QCOMPARE(list->rows(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->cols(); ++c)
                cells << list->text(r, c);
            QCOMPARE(cells.join(QLatin1Char('|')), rows[r]);
        }
        // The short height is only for a dialog without list rows.
        QCOMPARE(dlg->heightTwips(), rows.isEmpty() ? 4200 : 5910);
        if (listVisible) {
            // Field names are a heading column; the list does not hide the message.
            QCOMPARE(list->fixedCols(), 1);
            QCOMPARE(list->fixedRows(), 0);
            // The message, the list and the button band must be stacked top to bottom without
            // overlap.
            QVERIFY(dlg->ela1()->geometry().bottom() < dlg->elaList()->geometry().top());
            QVERIFY(dlg->elaList()->geometry().bottom() < dlg->elaSure()->geometry().top());
        }

        // The next message without records shows no stale list.
        Seen again;
        answerWith(&again, clickOk);
        // Called with only a message and default arguments, so the list from the previous call
        // must be hidden.
        dlg->SHOWMSG(QStringLiteral("next"));
        QVERIFY(!again.listVisible);
    }

    void closedResultSetIsReported()
    {
        TestInstall install;
        RecordingUi ui;
        // The query is never executed, so it holds no result set. SHOWMSG must still answer, hide
        // the list, and send exactly one message whose text starts with the frmSure_PickRST
        // procedure tag.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("frmsure")));
        Seen seen;
        answerWith(&seen, clickOk);
        QVERIFY(
            frmSure::instance()->SHOWMSG(QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("N"), &q));
        QVERIFY(seen.shown);
        QVERIFY(!seen.listVisible);
        QCOMPARE(ui.shown.size(), 1);
        QVERIFY(ui.shown[0].text.startsWith(QStringLiteral("處理程序: (frmSure_PickRST)")));
    }

    void serviceDialogMessage()
    {
        WidgetUiService service;
        // setUiService returns the service it replaces. It is restored before any check, because a
        // failing QVERIFY returns early and would leave the local service installed after it is
        // destroyed.
        UiService *previous = setUiService(&service);
        DialogMessage args;
        args.message = QStringLiteral("無法開啟輸出檔:/tmp/x.xls");
        // A null title must reach the dialog unchanged rather than being replaced.
        args.title = QString();
        args.answerKind = QStringLiteral("N");
        Seen seen;
        answerWith(&seen, clickOk);
        const bool answer = ui().dialogMessage(args);
        setUiService(previous);
        QVERIFY(answer);
        QCOMPARE(seen.message, args.message);
        QCOMPARE(seen.title, QString());
        QVERIFY(!seen.cancelVisible);
    }

    void serviceMessageBoxAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        // Each row gives the buttons, the key to press and the expected vb result code. "YesNo, N"
        // clicks the No button instead of sending a key.
        QTest::newRow("Ok") << int(MsgButtons::Ok) << int(Qt::Key_Return) << vbOK;
        QTest::newRow("OkCancel, Esc") << int(MsgButtons::OkCancel) << int(Qt::Key_Escape) << vbCancel;
        QTest::newRow("OkCancel, Enter") << int(MsgButtons::OkCancel) << int(Qt::Key_Return) << vbOK;
        QTest::newRow("YesNo, Enter") << int(MsgButtons::YesNo) << int(Qt::Key_Return) << vbYes;
        QTest::newRow("YesNo, N") << int(MsgButtons::YesNo) << int(Qt::Key_N) << vbNo;
    }

    void serviceMessageBoxAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        WidgetUiService service;
        QString seenText;
        std::function<void()> press;
        // press is declared before it is assigned so the lambda can reschedule itself by
        // reference. It polls every 10 ms until a QMessageBox is the active modal widget.
        press = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, press);
                return;
            }
            seenText = box->text();
            if (key == Qt::Key_N)
                box->button(QMessageBox::No)->click();
            else
                QTest::keyClick(box, Qt::Key(key));
        };
        QTimer::singleShot(10, press);
        // The text passed in ends with two CRLF pairs; the box must show it with these removed, as
        // checked below.
        QCOMPARE(service.messageBox(QStringLiteral("處理程序: (X)\r\n\r\n"), MsgButtons(buttons),
                                    MsgIcon::Exclamation, QStringLiteral("HOF0318")),
                 answer);
        QCOMPARE(seenText, QStringLiteral("處理程序: (X)"));
    }
};

QTEST_MAIN(tst_frmSure)
#include "tst_frmsure.moc"
