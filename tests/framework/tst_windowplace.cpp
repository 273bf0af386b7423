// Where a window goes: the frame a window manager draws around it counts, and a place kept at
// one screen scale is no place at another.

#include "framework/FrameOnScreen.h"
#include "framework/NormalPlaceWatch.h"
#include "framework/WindowPlace.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptInsideCountsTheFrame_data();
    void keptInsideCountsTheFrame();
    void screensAreSortedByScale();
    void aWindowWithoutFrameTakesItsOpenersFrame();
    void keepFrameOnScreenPutsAWindowBack();
    void normalPlaceSurvivesTheMaximisedSizeComingFirst();
};

void TestWindowPlace::keptInsideCountsTheFrame_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QMargins openbox(1, 20, 1, 5); // left, top, right, bottom
    const QRect laptop(0, 0, 640, 400); // 1280 x 800 at scale 2
    QTest::newRow("inside, left alone")
            << QRect(50, 60, 300, 200) << openbox << laptop << QRect(50, 60, 300, 200);
    QTest::newRow("as big as the screen: shrunk by the frame")
            << QRect(0, 0, 640, 400) << openbox << laptop << QRect(1, 20, 638, 375);
    QTest::newRow("title bar above the screen: moved down")
            << QRect(100, 5, 300, 200) << openbox << laptop << QRect(100, 20, 300, 200);
    QTest::newRow("off the right and bottom edges: moved back")
            << QRect(500, 300, 300, 200) << openbox << laptop << QRect(339, 195, 300, 200);
    QTest::newRow("no frame: the client alone counts")
            << QRect(0, 0, 640, 400) << QMargins() << laptop << QRect(0, 0, 640, 400);
    QTest::newRow("a second screen to the right")
            << QRect(1300, -10, 700, 500) << openbox << QRect(1280, 0, 1920, 1080)
            << QRect(1300, 20, 700, 500);
    QTest::newRow("wider and taller than the screen")
            << QRect(-50, -50, 2000, 1000) << QMargins(4, 30, 4, 4) << laptop
            << QRect(4, 30, 632, 366);
}

void TestWindowPlace::keptInsideCountsTheFrame()
{
    QFETCH(QRect, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const QRect kept = WindowPlace::keptInside(client, frame, area);
    QCOMPARE(kept, expected);
    QVERIFY(area.contains(kept.marginsAdded(frame)));
}

void TestWindowPlace::screensAreSortedByScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const int scale = WindowPlace::scalePercent(screen);
    QCOMPARE(scale, qRound(screen->devicePixelRatio() * 100));
    QVERIFY(WindowPlace::availableAreas(scale).contains(screen->availableGeometry()));
    QVERIFY(!WindowPlace::availableAreas(scale + 100).contains(screen->availableGeometry()));
    QCOMPARE(WindowPlace::scalePercent(nullptr), 100);
}

// The offscreen platform draws no frames: the frame is what the opener's geometry says.
void TestWindowPlace::aWindowWithoutFrameTakesItsOpenersFrame()
{
    QDialog opener;
    opener.resize(400, 300);
    QDialog dialog(&opener);
    QCOMPARE(WindowPlace::frameMargins(&dialog), QMargins());
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    QCOMPARE(WindowPlace::clientRoom(&dialog), room);
    QCOMPARE(WindowPlace::boundedToScreen(room + QSize(100, 50), &dialog), room);
    QCOMPARE(WindowPlace::boundedToScreen(QSize(200, 100), &dialog), QSize(200, 100));
}

// A window shown partly off the screen is put back while it is being placed; one watch is
// enough however often it is asked for.
void TestWindowPlace::keepFrameOnScreenPutsAWindowBack()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog window;
    window.setGeometry(area.right() - 100, area.top() + 10, 300, 200);
    WindowPlace::keepFrameOnScreen(&window);
    WindowPlace::keepFrameOnScreen(&window);
    QCOMPARE(window.findChildren<FrameOnScreen *>().size(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(area.contains(window.frameGeometry()));
    QCOMPARE(window.size(), QSize(300, 200));
}

// A window manager that maximises a window may send the new size before the new state; the
// size in between is no normal place.
void TestWindowPlace::normalPlaceSurvivesTheMaximisedSizeComingFirst()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal(area.topLeft() + QPoint(30, 40), QSize(320, 240));
    QDialog window;
    window.setGeometry(normal);
    NormalPlaceWatch watch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(600); // a quiet moment after showing, as before any click of the user's
    QCOMPARE(watch.place(), normal);
    window.setGeometry(area); // the maximised size, the state still normal
    window.setWindowState(Qt::WindowMaximized);
    QTest::qWait(600);
    QCOMPARE(watch.place(), normal);
    // A normal place the user chooses later is taken once it is still.
    window.setWindowState(Qt::WindowNoState);
    const QRect moved(area.topLeft() + QPoint(60, 70), QSize(300, 200));
    window.setGeometry(moved);
    QTRY_COMPARE(watch.place(), moved);
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
