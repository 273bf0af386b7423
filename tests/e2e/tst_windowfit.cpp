// The windows on a small screen at a large scale, as a laptop user meets them: 1280 x 800 at
// scale 2 under a window manager that draws frames. Judged by where the window manager puts the
// frames, by what the program does when its buttons are pressed where a user sees them, and by
// the settings file.

#include "GalleryScene.h"
#include "Waiting.h"
#include "XSession.h"

#include "framework/DialogUnits.h"
#include "framework/StatusBar.h"

#include <QDir>
#include <QTest>
#include <QThread>

namespace {

const QRect screen(0, 0, 1280, 800);
const QString mainSection = QStringLiteral("PIXWANDDLG");

QString shown(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The buttons of the conversion dialog's bottom strip, in units at scale 1 from the client
// area's top left, above the status bar: Start, Standardwerte and PHP-Datei from the left
// (index 0 to 2), Abbrechen at the right (index -1).
QPoint stripButton(QSize clientUnits, int index)
{
    const QSize button = DialogUnits::toPixels(0, 0, 60, 16).size();
    const int margin = 6;
    const int y = clientUnits.height() - StatusBar::Height - margin - button.height() / 2;
    const int x = index < 0
            ? clientUnits.width() - margin - button.width() / 2
            : margin + index * (button.width() + DialogUnits::toPixelsX(5)) + button.width() / 2;
    return QPoint(x, y);
}

// The folder button at the right end of the folder field: the spot of deep blue in the field's
// row (the field's focus frame is a greyer blue).
QPoint folderButton(const QImage &window)
{
    QPoint sum;
    int count = 0;
    for (int y = 10; y < 70 && y < window.height(); ++y) {
        for (int x = window.width() / 2; x < window.width(); ++x) {
            const QColor c(window.pixel(x, y));
            if (c.blue() >= 190 && c.red() < 120) {
                sum += QPoint(x, y);
                ++count;
            }
        }
    }
    return count > 20 ? sum / count : QPoint();
}

} // namespace

class WindowFitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void everyWindowFitsWithItsFrameAtScaleTwo();
    void aPlaceKeptAtScaleTwoIsNotTakenAtScaleOne();
    void aMaximizedWindowComesBackMaximized();

private:
    // Waits for the window manager to have framed the window and tells whether that frame lies
    // on the screen.
    bool frameOnScreen(quint64 window) const;
    QString frameText(quint64 window) const { return shown(m_session.frameGeometry(window)); }

    XSession m_session {QSize(1280, 800)};
    QString m_whyNot;
};

void WindowFitTest::initTestCase()
{
    m_whyNot = m_session.start();
    if (m_whyNot.isEmpty())
        m_whyNot = m_session.startWindowManager();
    if (!m_whyNot.isEmpty())
        qInfo("The tests at the real window are skipped: %s", qPrintable(m_whyNot));
}

void WindowFitTest::init()
{
    if (!m_whyNot.isEmpty())
        QSKIP(qPrintable(m_whyNot));
}

bool WindowFitTest::frameOnScreen(quint64 window) const
{
    // The frame's extents come after the window is mapped, and a window the program moves
    // back onto the screen moves a moment later.
    return waitFor(
            [&] {
                return !m_session.property(window, QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty()
                        && screen.contains(m_session.frameGeometry(window));
            },
            5000);
}

void WindowFitTest::everyWindowFitsWithItsFrameAtScaleTwo()
{
    GalleryScene scene(m_session, 3);
    scene.program().setEnvironmentValue(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    scene.presetFolders();
    QVERIFY(scene.start());
    const quint64 main = scene.window();
    QVERIFY2(frameOnScreen(main), qPrintable(frameText(main)));

    // The folder chooser, opened from the field's button.
    const QPoint browse = folderButton(m_session.screenshot(main));
    QVERIFY(!browse.isNull());
    m_session.click(main, browse);
    const quint64 chooser
            = m_session.waitForWindow(QStringLiteral("^Verzeichnis"), scene.program().pid());
    QVERIFY(chooser);
    QVERIFY2(frameOnScreen(chooser), qPrintable(frameText(chooser)));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^Verzeichnis"), scene.program().pid()));

    // The about dialog.
    m_session.focus(main);
    m_session.key(QStringLiteral("F1"));
    const quint64 about = m_session.waitForWindow(QStringLiteral("^Info"), scene.program().pid());
    QVERIFY(about);
    QVERIFY2(frameOnScreen(about), qPrintable(frameText(about)));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(waitFor([&] { return m_session.windowsOf(scene.program().pid()).size() == 1; }));

    m_session.click(main, GalleryScene::readButton() * 2);
    QVERIFY(waitFor(
            [&] { return scene.colourAt(main, GalleryScene::cellCentre(0) * 2) != QColor(); }));
    QThread::msleep(1000);

    // The conversion dialog: its frame on the screen, and Start and Abbrechen where the user
    // sees them, without scrolling: pressed there, they start the run and close the dialog.
    m_session.click(main, GalleryScene::convertButton() * 2);
    const quint64 dialog = m_session.waitForWindow(QStringLiteral("^Dialog zur Herstellung"),
                                                   scene.program().pid());
    QVERIFY(dialog);
    QVERIFY2(frameOnScreen(dialog), qPrintable(frameText(dialog)));
    const QSize units = m_session.geometry(dialog).size() / 2;
    m_session.click(dialog, stripButton(units, 0) * 2);
    QVERIFY2(waitFor([&] {
                 return QDir(scene.targetFolder()).entryList({QStringLiteral("*.jpg")}).size() == 3;
             }),
             "Start did not start the run");
    QThread::msleep(1000); // the run's end

    // The page dialog, opened with PHP-Datei.
    m_session.click(dialog, stripButton(units, 2) * 2);
    const quint64 page
            = m_session.waitForWindow(QStringLiteral("^PHP Datei"), scene.program().pid());
    QVERIFY2(page, "PHP-Datei did not open the page dialog");
    QVERIFY2(frameOnScreen(page), qPrintable(frameText(page)));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^PHP Datei"), scene.program().pid()));

    m_session.click(dialog, stripButton(units, -1) * 2);
    QVERIFY2(m_session.waitUntilNoWindow(QStringLiteral("^Dialog zur Herstellung"),
                                         scene.program().pid()),
             "Abbrechen did not close the dialog");
    QVERIFY2(frameOnScreen(main), qPrintable(frameText(main)));
}

void WindowFitTest::aPlaceKeptAtScaleTwoIsNotTakenAtScaleOne()
{
    GalleryScene scene(m_session, 0);
    scene.program().setEnvironmentValue(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QVERIFY(scene.start());
    // The user makes the window a little smaller and puts it lower down.
    m_session.xdotool({QStringLiteral("windowsize"), QString::number(scene.window()),
                       QStringLiteral("1250"), QStringLiteral("700")});
    m_session.xdotool({QStringLiteral("windowmove"), QString::number(scene.window()),
                       QStringLiteral("10"), QStringLiteral("60")});
    QThread::msleep(500);
    const QRect atTwo = m_session.geometry(scene.window());
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QCOMPARE(scene.program().setting(mainSection, QStringLiteral("FENSTER_SKALA")),
             QStringLiteral("200"));

    // Taken again at the same scale: the same place on the screen.
    QVERIFY(scene.start());
    QVERIFY(frameOnScreen(scene.window()));
    const QRect again = m_session.geometry(scene.window());
    QVERIFY2(qAbs(again.x() - atTwo.x()) <= 2 && qAbs(again.y() - atTwo.y()) <= 2
                     && again.size() == atTwo.size(),
             qPrintable(shown(atTwo) + QStringLiteral(" then ") + shown(again)));
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());

    // At scale 1 the numbers mean another place and size: the window starts afresh, at its
    // own size, its frame on the screen.
    scene.program().setEnvironmentValue(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    QVERIFY(scene.start());
    QVERIFY2(frameOnScreen(scene.window()), qPrintable(frameText(scene.window())));
    const QRect atOne = m_session.geometry(scene.window());
    QCOMPARE(atOne.size(), QSize(690, 495));
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QCOMPARE(scene.program().setting(mainSection, QStringLiteral("FENSTER_SKALA")),
             QStringLiteral("100"));
}

void WindowFitTest::aMaximizedWindowComesBackMaximized()
{
    GalleryScene scene(m_session, 0);
    QVERIFY(scene.start());
    const quint64 window = scene.window();
    QVERIFY(frameOnScreen(window));
    const auto maximized = [&](quint64 id) {
        const QString state = m_session.property(id, QStringLiteral("_NET_WM_STATE"));
        return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
                && state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    };
    // A double click on the title bar maximises, as on most desktops.
    const QRect frame = m_session.frameGeometry(window);
    m_session.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                       QString::number(frame.center().x()), QString::number(frame.top() + 8)});
    m_session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QVERIFY(waitFor([&] { return maximized(window); }, 5000));
    m_session.focus(window);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QCOMPARE(scene.program().setting(mainSection, QStringLiteral("FENSTER_MAXIMIERT")),
             QStringLiteral("1"));

    QVERIFY(scene.start());
    QVERIFY2(waitFor([&] { return maximized(scene.window()); }, 5000),
             qPrintable(m_session.property(scene.window(), QStringLiteral("_NET_WM_STATE"))));
    QVERIFY(screen.contains(m_session.frameGeometry(scene.window())));
}

QTEST_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
