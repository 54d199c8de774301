/*
 * Checks the window helpers. FormToCenterPos and FormToBottomRightPos are pure: they take a screen
 * area, a frame size and a bottom strip in pixels and return a top-left point. placesRealWindows
 * then requires FormToCenter and FormToBottomRight to move a real widget to exactly those points
 * on the primary screen. The remaining tests drive real widgets with QTest: select-all on a line
 * edit, Enter and arrow keys moving focus, and the status panel's caption, beeps, flood fill and
 * click signal.
 */
#include "foundation/StatusMessage.h"
#include "foundation/Twips.h"
#include "foundation/ui/StatusPanel.h"
#include "foundation/ui/WindowHelpers.h"

#include "RecordingUi.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace hof;
using namespace hof::test;

class tst_WindowHelpers : public QObject
{
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("bottomRight");
        QTest::addColumn<QPoint>("center");
        // 375 twips are 25 pixels at 96 dpi.
        const QRect full(0, 0, 1280, 1024);
        // Bottom-right is x = 1280 - 640 = 640 and y = 1024 - 25 - 480 = 519. The center is half
        // of each, 320 and 259 (519 / 2 rounded down).
        QTest::newRow("fits") << full << QSize(640, 480) << QPoint(640, 519) << QPoint(320, 259);
        QTest::newRow("exactly the screen") << full << QSize(1280, 999) << QPoint(0, 0) << QPoint(0, 0);
        // The area starts at y = 30. Bottom-right y = 30 + 994 - 25 - 480 = 519, and center y = 30
        // + (994 - 25 - 480) / 2 = 30 + 244 = 274.
        QTest::newRow("area below a top panel")
            << QRect(0, 30, 1280, 994) << QSize(640, 480) << QPoint(640, 519) << QPoint(320, 274);
        // x offsets start from -1024. Bottom-right x = -1024 + 1024 - 400 = -400, and center x =
        // -1024 + (1024 - 400) / 2 = -1024 + 312. y = 768 - 25 - 300 = 443, halved to 221.
        QTest::newRow("second screen left")
            << QRect(-1024, 0, 1024, 768) << QSize(400, 300) << QPoint(-400, 443) << QPoint(-1024 + 312, 221);
        // No clamping: a window larger than the screen starts off screen.
        QTest::newRow("wider than the screen")
            << full << QSize(1600, 600) << QPoint(-320, 399) << QPoint(-160, 199);
        QTest::newRow("taller than the screen")
            << full << QSize(800, 1200) << QPoint(480, -201) << QPoint(240, -100);
    }

    void placement()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, bottomRight);
        QFETCH(QPoint, center);
        // A fixed 96 dpi makes the 375-twip strip exactly 25 pixels on any test machine.
        const int strip = Twips::toPixels(kScreenBottomStripTwips, 96.0);
        QCOMPARE(strip, 25);
        QCOMPARE(FormToBottomRightPos(screen, window, strip), bottomRight);
        QCOMPARE(FormToCenterPos(screen, window, strip), center);
    }

    void placesRealWindows_data()
    {
        QTest::addColumn<int>("extraWidth");
        QTest::newRow("small") << -400;
        QTest::newRow("wider than the screen") << 200;
    }

    void placesRealWindows()
    {
        QFETCH(int, extraWidth);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // No dpi is given here, so the strip follows Twips::toPixels' default, not the fixed 96
        // used in placement.
        const int strip = Twips::toPixels(kScreenBottomStripTwips);
        QWidget w;
        w.resize(area.width() + extraWidth, 200);
        FormToCenter(&w);
        // The frame size, window border included, is what the helpers are expected to place.
        QCOMPARE(w.pos(), FormToCenterPos(area, w.frameGeometry().size(), strip));
        FormToBottomRight(&w);
        QCOMPARE(w.pos(), FormToBottomRightPos(area, w.frameGeometry().size(), strip));
        // Only the row wider than the available area is expected to start at a negative x.
        QCOMPARE(w.x() < 0, extraWidth > 0);
        // A null window is ignored.
        FormToCenter(nullptr);
        FormToBottomRight(nullptr);
    }

    void selAllText()
    {
        QLineEdit edit(QStringLiteral("94/03/12"));
        // The cursor is put mid-text so the test shows that the selection does not start from the
        // cursor.
        edit.setCursorPosition(3);
        SelAllText(&edit);
        QCOMPARE(edit.selectedText(), QStringLiteral("94/03/12"));
        QCOMPARE(edit.selectionStart(), 0);
        // The next keystroke replaces the whole text.
        QTest::keyClick(&edit, Qt::Key_9);
        QCOMPARE(edit.text(), QStringLiteral("9"));
    }

    void keyDownToTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusAfter"); // index of the field with the focus
        // Return, keypad Enter and Down move focus forward from field 1 to field 2, and Up moves
        // it back to field 0. Every other key leaves focus on field 1.
        QTest::newRow("Return") << int(Qt::Key_Return) << 2;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 2;
        QTest::newRow("Down") << int(Qt::Key_Down) << 2;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0;
        QTest::newRow("Tab is not ours") << int(Qt::Key_Tab) << 1;
        QTest::newRow("digit") << int(Qt::Key_5) << 1;
        QTest::newRow("Left") << int(Qt::Key_Left) << 1;
    }

    void keyDownToTab()
    {
        QFETCH(int, key);
        QFETCH(int, focusAfter);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QLineEdit *fields[3];
        for (QLineEdit *&f : fields) {
            f = new QLineEdit(&window);
            layout->addWidget(f);
        }
        window.show();
        window.activateWindow();
        // Focus changes only take effect in the active window. QTRY_VERIFY polls because focus
        // events arrive asynchronously.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fields[1]->setFocus();
        QTRY_VERIFY(fields[1]->hasFocus());

        KeyDownToTab(key, fields[1]);
        QTRY_VERIFY(fields[focusAfter]->hasFocus());
    }

    void statusPanelShowsMessage()
    {
        RecordingUi ui;
        StatusPanel panel;
        panel.resize(300, 24);
        // DispElaMsg sets the caption, leaves the flood at 0 and beeps twice, which RecordingUi
        // counts.
        DispElaMsg(panel, QStringLiteral("日期格式錯誤"));
        QCOMPARE(panel.caption(), QStringLiteral("日期格式錯誤"));
        QCOMPARE(panel.floodPercent(), 0);
        QCOMPARE(ui.beeps, 2);

        // The fill grows from the left.
        panel.setFloodColor(QColor(0, 0, 255));
        // The caption is cleared so its text cannot change the sampled pixels.
        panel.setCaption(QString());
        panel.setFloodPercent(50);
        const QImage image = panel.grab().toImage();
        const int y = image.height() / 2;
        // At 50% the left quarter lies inside the fill and the right quarter outside it.
        QCOMPARE(QColor(image.pixel(image.width() / 4, y)), QColor(0, 0, 255));
        QVERIFY(QColor(image.pixel(image.width() * 3 / 4, y)) != QColor(0, 0, 255));
        // Values above 100 are clamped to 100.
        panel.setFloodPercent(250);
        QCOMPARE(panel.floodPercent(), 100);

        // One left click must emit exactly one clicked signal.
        QSignalSpy clicked(&panel, &StatusPanel::clicked);
        QTest::mouseClick(&panel, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(tst_WindowHelpers)
#include "tst_windowhelpers.moc"
