// Qt's own texts in Traditional Chinese whatever the locale: the standard
// buttons of the confirmation boxes and the save-file dialog.
//
// With HOF_CONFIRM_SHOT=/path.png the Yes/No confirmation box, the save
// dialog (-save.png) and the printer dialog (-print.png) are also saved as
// pictures.

#include "application/QtTranslations.h"
#include "foundation/UiService.h"
#include "foundation/ui/WidgetUiService.h"
#include "output/ReportFonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace hof;

namespace {

// "是(&Y)" and "&Yes" read 是 and Yes on the screen (the mnemonic aside).
QString shownText(QString text)
{
    // The parenthesised mnemonic goes first. Stripping '&' first would turn "是(&Y)" into "是(Y)",
    // which this pattern no longer matches.
    text.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

QStringList shownTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (QAbstractButton *b : buttons)
        texts.append(shownText(b->text()));
    // Sorted so the comparison ignores the order in which the style lays out the buttons.
    std::sort(texts.begin(), texts.end());
    return texts;
}

void saveShot(QWidget *widget, const QString &suffix)
{
    // Without the variable no picture is saved. With it, "x.png" becomes "x-save.png" or
    // "x-print.png". Note that every ".png" in the path is replaced.
    QString path = qEnvironmentVariable("HOF_CONFIRM_SHOT");
    if (path.isEmpty())
        return;
    path.replace(QStringLiteral(".png"), suffix + QStringLiteral(".png"));
    widget->grab().save(path);
}

} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void confirmationBoxButtons_data();
    void confirmationBoxButtons();
    void saveDialogInChinese();
    void printDialogInChinese();
};

void TestQtTranslations::initTestCase()
{
    // An English locale: the texts must not depend on it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ReportFonts::install();
    QApplication::setFont(ReportFonts::uiFont(11.25));
    // install returns false when Qt's Traditional Chinese translation file is missing. The failure
    // message names the package that provides it.
    QVERIFY2(QtTranslations::install(),
             "Qt's qtbase_zh_TW.qm is not installed (Debian package qt6-translations-l10n)");
    QVERIFY(QtTranslations::install()); // a second call changes nothing
}

void TestQtTranslations::confirmationBoxButtons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("answer"); // of the button the test clicks (the last one)
    // Sorted the same way as shownTexts, so QCOMPARE checks the set of labels and not their order.
    QStringList yesNo{QStringLiteral("否"), QStringLiteral("是")};
    QStringList okCancel{QStringLiteral("取消"), QStringLiteral("確定")};
    std::sort(yesNo.begin(), yesNo.end());
    std::sort(okCancel.begin(), okCancel.end());
    // Enums are stored as int in the data columns. answer is the vb constant that messageBox is
    // expected to return for the clicked button.
    QTest::newRow("yes/no") << int(MsgButtons::YesNo) << yesNo << int(vbNo);
    QTest::newRow("ok/cancel") << int(MsgButtons::OkCancel) << okCancel << int(vbCancel);
    QTest::newRow("ok") << int(MsgButtons::Ok) << QStringList{QStringLiteral("確定")} << int(vbOK);
}

void TestQtTranslations::confirmationBoxButtons()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QFETCH(int, answer);
    WidgetUiService service;
    QStringList seen;
    QString title;
    bool found = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        title = box->windowTitle();
        seen = shownTexts(box->buttons());
        const QString shot = qEnvironmentVariable("HOF_CONFIRM_SHOT");
        // Only the yes/no row saves a picture, and it uses the unmodified path.
        if (!shot.isEmpty() && buttons == int(MsgButtons::YesNo))
            box->grab().save(shot);
        // The button that answers no (or the only one).
        QAbstractButton *last = box->button(buttons == int(MsgButtons::YesNo)      ? QMessageBox::No
                                            : buttons == int(MsgButtons::OkCancel) ? QMessageBox::Cancel
                                                                                   : QMessageBox::Ok);
        last->click();
    });
    // Blocks until the timer's lambda clicks a button, so the lambda has run before the checks
    // below.
    const int got = service.messageBox(QStringLiteral("確定要刪除這筆資料嗎?"), MsgButtons(buttons),
                                       MsgIcon::Question, QStringLiteral("HOF0318"));
    QVERIFY(found);
    QCOMPARE(seen, texts);
    QCOMPARE(got, answer);
    // The program's own caption is not translated.
    QCOMPARE(title, QStringLiteral("HOF0318"));
}

void TestQtTranslations::saveDialogInChinese()
{
    QFileDialog dialog(nullptr, QStringLiteral("另存新檔"), QString(), QStringLiteral("xls檔案(*.xls)"));
    // A non-native dialog is built from Qt widgets, so Qt's translations apply and findChild can
    // reach the button box.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    // Waits until the window is exposed, so the screenshot and the button texts reflect the shown
    // dialog.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    const QStringList texts = shownTexts(box->buttons());
    saveShot(&dialog, QStringLiteral("-save"));
    dialog.reject();
    QStringList expected{QStringLiteral("儲存"), QStringLiteral("取消")};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(texts, expected);
    // The caller's caption passes through untranslated.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("另存新檔"));
}

void TestQtTranslations::printDialogInChinese()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    // The timer is bound to the dialog and fires inside exec's loop. Rejecting there makes exec
    // return.
    QTimer::singleShot(0, &dialog, [&dialog] {
        saveShot(&dialog, QStringLiteral("-print"));
        dialog.reject();
    });
    dialog.exec();
    // No title is set by the test, so "列印" must come from Qt's translation.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("列印"));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
