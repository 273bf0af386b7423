// The program as a user meets it: its own process on a private X server, driven only by
// real key presses and pointer events, judged by the windows it shows, the files it writes,
// its settings file and what the screen shows.

#include "GalleryScene.h"
#include "TestPictures.h"
#include "Waiting.h"
#include "XSession.h"

#include "convert/Kind.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <climits>

#include <algorithm>

#include <unistd.h>

using TestPictures::isNear;

namespace {

int countPixels(const QImage &image, const std::function<bool(const QColor &)> &matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += matches(QColor(image.pixel(x, y))) ? 1 : 0;
    return count;
}

bool containsColour(const QImage &image, const QColor &colour)
{
    return countPixels(image, [&](const QColor &c) { return isNear(c, colour, 30); }) > 400;
}

// How many pixels of two pictures of text differ clearly, at the horizontal shift that makes
// them most alike: the same text drawn one pixel further right counts as the same.
int textDifference(const QImage &a, const QImage &b)
{
    int best = INT_MAX;
    for (int shift = -3; shift <= 3; ++shift) {
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 3; x < a.width() - 3; ++x)
                differing += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x + shift, y))) > 100;
        best = qMin(best, differing);
    }
    return best;
}

// The share of an image's pixels near colour.
double shareOf(const QImage &image, const QColor &colour)
{
    if (image.isNull())
        return 0;
    const int near = countPixels(image, [&](const QColor &c) { return isNear(c, colour, 30); });
    return double(near) / (qint64(image.width()) * image.height());
}

// How many pixels of colour stand on the row through point: the thumbnail's width there.
int runWidth(const QImage &image, QPoint point, const QColor &colour)
{
    int width = 0;
    for (int x = 0; x < image.width(); ++x)
        width += image.valid(x, point.y()) && isNear(QColor(image.pixel(x, point.y())), colour, 30);
    return width;
}

QStringList temporaryFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".pixwand-tmp-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class WindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void enterInAFieldReadsThePictures_data();
    void enterInAFieldReadsThePictures();
    void rightClickOpensOneMenu();
    void windowHasItsIcon();
    void readingABigFolderStopsOnEscape();
    void unreadableFilesAreNamedInOneMessage();
    void failedKindShowsARedBar();
    void numberFieldsAreCheckedOnStart();
    void conversionDialogBelongsToTheMainWindow();
    void canvasScrollsWithTheKeyboard();
    void statusFollowsTheWheel();
    void captionsAreElidedInTheMiddle();
    void captionsReadOnDarkPhotos();
    void callingARunOff();
    void fromFolderToGallery();
    void droppedFolderIsRead();
    void orderSurvivesRestartAndUndo();
    void fullViewFillsTheWindowAndSteps();
    void fitsASmallScreenAtScaleTwo();
    void zoomSurvivesRestartAndCtrlRightReorders();

private:
    XSession m_session;
    QString m_whyNot;
};

void WindowTest::initTestCase()
{
    m_whyNot = m_session.start();
    if (!m_whyNot.isEmpty())
        qInfo("The tests at the real window are skipped: %s", qPrintable(m_whyNot));
}

void WindowTest::init()
{
    if (!m_whyNot.isEmpty())
        QSKIP(qPrintable(m_whyNot));
}

void WindowTest::enterInAFieldReadsThePictures_data()
{
    QTest::addColumn<bool>("inPrefixField");
    QTest::newRow("folder field") << false;
    QTest::newRow("prefix field") << true;
}

void WindowTest::enterInAFieldReadsThePictures()
{
    QFETCH(bool, inPrefixField);
    GalleryScene scene(m_session, 3);
    scene.program().presetSetting(QStringLiteral("PIXWANDDLG"), QStringLiteral("SUBVERZ"),
                                  QStringLiteral("0"));
    if (inPrefixField)
        scene.program().presetSetting(QStringLiteral("PIXWANDDLG"), QStringLiteral("BILDVERZ"),
                                      scene.pictureFolder());
    QVERIFY(scene.start());

    m_session.click(scene.window(),
                    inPrefixField ? GalleryScene::prefixField() : GalleryScene::folderField());
    m_session.type(inPrefixField ? QStringLiteral("p00") : scene.pictureFolder());
    m_session.key(QStringLiteral("Return"));

    QVERIFY2(scene.waitForCellColour(0, scene.pictureColour(0)), "Enter did not read the pictures");
    QVERIFY(scene.waitForCellColour(2, scene.pictureColour(2)));
    QVERIFY(scene.program().isRunning());
    QVERIFY(scene.messageBoxes().isEmpty());

    // Escape still closes the window, and the settings are kept.
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QCOMPARE(scene.program().setting(QStringLiteral("PIXWANDDLG"), QStringLiteral("BILDVERZ")),
             scene.pictureFolder());
    if (inPrefixField)
        QCOMPARE(scene.program().setting(QStringLiteral("PIXWANDDLG"), QStringLiteral("PREFIX")),
                 QStringLiteral("p00"));
}

void WindowTest::rightClickOpensOneMenu()
{
    GalleryScene scene(m_session, 3);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(1, scene.pictureColour(1)));

    m_session.click(scene.window(), GalleryScene::cellCentre(0)); // marks it
    const int before = m_session.windowsOf(scene.program().pid()).size();
    m_session.click(scene.window(), GalleryScene::cellCentre(1), 3);
    QCOMPARE(m_session.windowsOf(scene.program().pid()).size(), before + 1);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(waitFor([&] { return m_session.windowsOf(scene.program().pid()).size() == before; }));

    // The window's own menu still opens on a free spot.
    m_session.click(scene.window(), GalleryScene::freeSpot(), 3);
    QCOMPARE(m_session.windowsOf(scene.program().pid()).size(), before + 1);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(waitFor([&] { return m_session.windowsOf(scene.program().pid()).size() == before; }));
    QVERIFY(scene.program().isRunning());
}

void WindowTest::windowHasItsIcon()
{
    GalleryScene scene(m_session, 0);
    QVERIFY(scene.start());
    // The first two numbers of the icon property are the size of its first picture.
    const QString icon = m_session.tool(QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), QString::number(scene.window()),
                                         QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"),
                                         QStringLiteral("32c"), QStringLiteral("-len"),
                                         QStringLiteral("16"), QStringLiteral("_NET_WM_ICON")});
    const QStringList size = icon.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    QVERIFY2(size.size() == 2 && size[0].trimmed().toInt() >= 16 && size[1].trimmed().toInt() >= 16,
             qPrintable(icon));
}

void WindowTest::readingABigFolderStopsOnEscape()
{
    // Thousands of photos in subfolders, as a first start over a whole disk meets them; hard
    // links keep the fixture cheap. The last one in order is blue: seeing it means the whole
    // folder was read.
    GalleryScene scene(m_session, 1);
    scene.addPicture(QStringLiteral("pz.jpg"), Qt::blue);
    const QByteArray photo = QFile::encodeName(scene.pictureFolder() + QLatin1String("/p001.jpg"));
    for (int folder = 0; folder < 30; ++folder) {
        const QString sub = scene.pictureFolder() + QStringLiteral("/f%1").arg(folder);
        QVERIFY(QDir().mkdir(sub));
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(link(photo.constData(),
                          QFile::encodeName(
                                  sub + QStringLiteral("/p%1.jpg").arg(i, 5, 10, QLatin1Char('0')))
                                  .constData()),
                     0);
    }
    scene.presetFolders();
    scene.program().presetSetting(QStringLiteral("PIXWANDDLG"), QStringLiteral("SUBVERZ"),
                                  QStringLiteral("1"));
    scene.program().presetSetting(QStringLiteral("PIXWANDDLG"), QStringLiteral("PREFIX"),
                                  QStringLiteral("p"));
    QVERIFY(scene.start());

    m_session.click(scene.window(), GalleryScene::readButton());
    QThread::msleep(1000);
    m_session.key(QStringLiteral("Escape"));
    QThread::msleep(2000);
    QVERIFY2(scene.program().isRunning(), "Escape while reading closed the window");

    // What was read stays, the rest was never read: the scroll bar dragged to its end shows
    // no blue photo.
    m_session.drag(scene.window(), GalleryScene::scrollBarTop(), GalleryScene::scrollBarBottom());
    QThread::msleep(1500);
    scene.keepScreenshot(QStringLiteral("read-to-the-end"));
    QVERIFY2(m_session.windows(QStringLiteral("^Pixwand$"), scene.program().pid())
                     .contains(scene.window()),
             "an Escape given while reading closed the window later");
    QVERIFY2(!containsColour(m_session.screenshot(scene.window()), Qt::blue),
             "the reading went on to the end");

    // The window answers at once and closes with its settings.
    QElapsedTimer clock;
    clock.start();
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit(10000));
    QVERIFY2(clock.elapsed() < 8000, "the window did not answer while reading");
    QCOMPARE(scene.program().setting(QStringLiteral("PIXWANDDLG"), QStringLiteral("SUBVERZ")),
             QStringLiteral("1"));
}

void WindowTest::unreadableFilesAreNamedInOneMessage()
{
    GalleryScene scene(m_session, 2);
    for (const char *name : {"p003.jpg", "p004.png", "p005.jpg", "p006.tif"}) {
        QFile junk(scene.pictureFolder() + u'/' + QLatin1String(name));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a picture at all\n");
    }
    scene.presetFolders();
    QVERIFY(scene.start());

    m_session.click(scene.window(), GalleryScene::readButton());
    const quint64 box = scene.waitForMessageBox();
    QVERIFY2(box, "nobody was told about the unreadable files");
    m_session.focus(box);
    m_session.key(QStringLiteral("Return"));
    QThread::msleep(1500);
    QVERIFY2(scene.messageBoxes().isEmpty(), "one message per unreadable file");
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));
    QVERIFY(scene.waitForCellColour(1, scene.pictureColour(1)));
}

void WindowTest::failedKindShowsARedBar()
{
    GalleryScene scene(m_session, 2);
    scene.presetFolders({QStringLiteral("GROSS"), QStringLiteral("KLEIN")});
    // A folder where the first big picture goes: that kind fails at its first picture.
    QVERIFY(QDir().mkpath(scene.targetFolder() + QLatin1String("/big0.jpg")));
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(1, scene.pictureColour(1)));
    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);

    m_session.click(dialog, GalleryScene::startButton());
    QVERIFY(waitFor(
            [&] { return QFile::exists(scene.targetFolder() + QLatin1String("/tn1.jpg")); }));
    QThread::msleep(1500);
    const QImage shot = m_session.screenshot(dialog);
    // Deep red or light red, but clearly red.
    const auto isRed = [](const QColor &c) { return c.red() - qMax(c.green(), c.blue()) > 50; };
    scene.keepScreenshot(QStringLiteral("failed-kind"));
    const QRect bigBar = GalleryScene::progressBar(Kind::Big);
    const QRect smallBar = GalleryScene::progressBar(Kind::Small);
    QVERIFY2(countPixels(shot.copy(bigBar), isRed) > bigBar.width() * bigBar.height() / 2,
             "the failed kind's bar is not red");
    QCOMPARE(countPixels(shot.copy(smallBar), isRed), 0);
}

void WindowTest::numberFieldsAreCheckedOnStart()
{
    GalleryScene scene(m_session, 1);
    scene.presetFolders();
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);

    // Clearing the field to type a new value, or leaving it half typed, is not an error yet.
    m_session.click(dialog, GalleryScene::percentField());
    m_session.key(QStringLiteral("ctrl+a"));
    m_session.key(QStringLiteral("BackSpace"));
    m_session.type(QStringLiteral("4"));
    QThread::msleep(800);
    QVERIFY2(scene.messageBoxes().isEmpty(), "a message while typing");
    m_session.key(QStringLiteral("ctrl+a"));
    m_session.type(QStringLiteral("x5"));
    m_session.key(QStringLiteral("Tab"));
    QThread::msleep(800);
    QVERIFY(scene.messageBoxes().isEmpty());

    // "Start" checks it, and nothing is written.
    m_session.click(dialog, GalleryScene::startButton());
    const quint64 box = scene.waitForMessageBox(5000);
    scene.keepScreenshot(QStringLiteral("start-with-garbage"));
    QVERIFY2(box, "Start took a percent that is no number");
    m_session.focus(box);
    m_session.key(QStringLiteral("Return"));
    QVERIFY(waitFor([&] { return scene.messageBoxes().isEmpty(); }));
    QVERIFY(!QFileInfo::exists(scene.targetFolder()));
}

void WindowTest::conversionDialogBelongsToTheMainWindow()
{
    GalleryScene scene(m_session, 1);
    scene.presetFolders();
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    m_session.xdotool({QStringLiteral("windowmove"), QString::number(scene.window()),
                       QStringLiteral("20"), QStringLiteral("30")});
    QThread::msleep(500);
    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);

    const QString owner = m_session.property(dialog, QStringLiteral("WM_TRANSIENT_FOR"));
    QVERIFY2(owner.contains(QStringLiteral("0x%1").arg(scene.window(), 0, 16)), qPrintable(owner));
    const QPoint offset
            = m_session.geometry(dialog).center() - m_session.geometry(scene.window()).center();
    QVERIFY2(offset.manhattanLength() < 40, "the dialog is not centred on the main window");
}

void WindowTest::canvasScrollsWithTheKeyboard()
{
    GalleryScene scene(m_session, 40);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));
    m_session.click(scene.window(), GalleryScene::cellCentre(0));

    const auto cellZeroInPlace = [&] {
        return isNear(scene.colourAt(scene.window(), GalleryScene::cellCentre(0)),
                      scene.pictureColour(0), 40);
    };
    const auto lastInView = [&] {
        return containsColour(m_session.screenshot(scene.window()), scene.pictureColour(39));
    };
    QVERIFY(!lastInView());
    m_session.key(QStringLiteral("End"));
    QVERIFY2(waitFor(lastInView, 5000), "End did not scroll to the last picture");
    m_session.key(QStringLiteral("Home"));
    QVERIFY2(waitFor(cellZeroInPlace, 5000), "Home did not scroll to the first picture");
    // Down moves the focus a row, and scrolls once it leaves the view.
    for (const int presses : {1, 6}) {
        m_session.key(QStringLiteral("Home"));
        QVERIFY(waitFor(cellZeroInPlace, 5000));
        for (int i = 0; i < presses; ++i)
            m_session.key(presses == 1 ? QStringLiteral("Next") : QStringLiteral("Down"));
        QVERIFY2(waitFor([&] { return !cellZeroInPlace(); }, 5000), presses == 1 ? "Next" : "Down");
    }
}

void WindowTest::statusFollowsTheWheel()
{
    GalleryScene scene(m_session, 40);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));

    m_session.moveTo(scene.window(), GalleryScene::cellCentre(0));
    QThread::msleep(500);
    const QImage pathBefore
            = m_session.screenshot(scene.window()).copy(GalleryScene::statusPathPane());
    m_session.wheel(scene.window(), GalleryScene::cellCentre(0), 3);
    QVERIFY(!isNear(scene.colourAt(scene.window(), GalleryScene::cellCentre(0)),
                    scene.pictureColour(0), 40));
    const QImage pathAfter
            = m_session.screenshot(scene.window()).copy(GalleryScene::statusPathPane());
    QVERIFY2(pathBefore != pathAfter, "the status still names the picture scrolled away");
}

void WindowTest::captionsAreElidedInTheMiddle()
{
    // Two names too long for a caption that differ only at their end.
    GalleryScene scene(m_session, 0);
    const QString stem = QStringLiteral("holiday_at_the_lake_with_the_whole_family_");
    scene.addPicture(stem + QLatin1String("at_dawn.jpg"), Qt::white);
    scene.addPicture(stem + QLatin1String("by_boat.jpg"), Qt::white);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(1, Qt::white));

    const QImage shot = m_session.screenshot(scene.window());
    const auto caption = [&](int index) {
        const QRect cell = GalleryScene::cellRect(index);
        return shot.copy(cell.left() + 5, cell.bottom() - 16, cell.width() - 10, 14);
    };
    QVERIFY2(textDifference(caption(0), caption(1)) > 20,
             "both captions show only the part the names have in common");
    // And the caption stays inside its cell rather than running past its edges.
    const QRect cell = GalleryScene::cellRect(0);
    const QImage edges[] = {shot.copy(cell.left() + 3, cell.bottom() - 16, 3, 14),
                            shot.copy(cell.right() - 5, cell.bottom() - 16, 3, 14)};
    for (const QImage &edge : edges)
        QCOMPARE(countPixels(edge, [](const QColor &c) { return c.lightness() < 80; }), 0);
}

void WindowTest::captionsReadOnDarkPhotos()
{
    GalleryScene scene(m_session, 0);
    scene.addPicture(QStringLiteral("night.jpg"), Qt::black, QSize(120, 160));
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, Qt::black));

    const QRect cell = GalleryScene::cellRect(0);
    const QImage caption = m_session.screenshot(scene.window())
                                   .copy(cell.center().x() - 30, cell.bottom() - 16, 60, 16);
    const int light = countPixels(caption, [](const QColor &c) { return c.lightness() > 160; });
    QVERIFY2(light > 60, "the caption does not stand out from a dark photo");
}

void WindowTest::callingARunOff()
{
    // Enough big photos that the run is still going when the user changes their mind.
    GalleryScene scene(m_session, 0);
    for (int i = 0; i < 150; ++i)
        scene.addPicture(QStringLiteral("big%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         QColor::fromHsv(i * 2, 200, 200), QSize(3000, 2000));
    scene.presetFolders(
            {QStringLiteral("GROSS"), QStringLiteral("MITTEL"), QStringLiteral("KLEIN")});
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));
    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    m_session.click(dialog, GalleryScene::startButton());
    QThread::msleep(1000);

    // "Nein", the default, lets the run go on.
    m_session.key(QStringLiteral("Escape"));
    quint64 question = scene.waitForMessageBox(5000);
    QVERIFY2(question, "Escape during a run asked nothing");
    m_session.focus(question);
    m_session.key(QStringLiteral("Return"));
    QVERIFY(waitFor([&] { return scene.messageBoxes().isEmpty(); }, 5000));
    QVERIFY(m_session.windows(QStringLiteral("^Dialog zur Herstellung")).contains(dialog));

    // "Ja" stops it: nothing temporary stays, the last pictures are never made.
    m_session.click(dialog, GalleryScene::cancelButton());
    question = scene.waitForMessageBox(5000);
    QVERIFY2(question, "Abbrechen during a run asked nothing");
    m_session.focus(question);
    m_session.key(QStringLiteral("alt+j"));
    QVERIFY(waitFor([&] { return scene.messageBoxes().isEmpty(); }, 5000));
    QThread::msleep(3000);
    QVERIFY(!QFile::exists(scene.targetFolder() + QLatin1String("/tn149.jpg")));
    QVERIFY(temporaryFiles(scene.targetFolder()).isEmpty());

    // Now the dialog closes without a question, and the program goes on.
    m_session.focus(dialog);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^Dialog zur Herstellung")));
    QVERIFY(scene.messageBoxes().isEmpty());
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
}

void WindowTest::fromFolderToGallery()
{
    GalleryScene scene(m_session, 4);
    scene.presetFolders({QStringLiteral("GROSS"), QStringLiteral("KLEIN")});
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    for (int i = 0; i < 4; ++i)
        QVERIFY(scene.waitForCellColour(i, scene.pictureColour(i)));

    // Swap the first and third with two clicks, then drag the fourth onto the first place.
    m_session.click(scene.window(), GalleryScene::cellCentre(0));
    m_session.click(scene.window(), GalleryScene::cellCentre(2));
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(2)));
    m_session.drag(scene.window(), GalleryScene::cellCentre(3), GalleryScene::cellCentre(0));
    const int order[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(scene.waitForCellColour(i, scene.pictureColour(order[i])),
                 "the drag did not move it");
    m_session.click(scene.window(), GalleryScene::cellCentre(1));
    scene.document(scene.window(), QStringLiteral("main-window"));

    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    m_session.click(dialog, GalleryScene::startButton());
    QVERIFY(waitFor(
            [&] { return QFile::exists(scene.targetFolder() + QLatin1String("/tn3.jpg")); }));
    QThread::msleep(1000);
    scene.document(dialog, QStringLiteral("konvert-dialog"));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(isNear(scene.outputColour(QStringLiteral("big"), i), scene.pictureColour(order[i]),
                       40));
        QVERIFY(isNear(scene.outputColour(QStringLiteral("tn"), i), scene.pictureColour(order[i]),
                       40));
    }

    // The gallery page, written from its dialog, which covers the dialog it came from and
    // says where it wrote.
    m_session.click(dialog, GalleryScene::phpButton());
    const quint64 php = m_session.waitForWindow(QStringLiteral("^PHP Datei schreiben"));
    QVERIFY(php);
    QVERIFY2(m_session.geometry(php).contains(m_session.geometry(dialog)),
             "a strip of the conversion dialog shows beside the page dialog");
    // From the first field back over Abbrechen, Standardwerte and "HTML-Galerie schreiben" to
    // "PHP-Datei schreiben".
    for (int i = 0; i < 4; ++i)
        m_session.key(QStringLiteral("shift+Tab"));
    const QImage before = m_session.screenshot(php);
    scene.keepScreenshot(QStringLiteral("page-dialog"));
    m_session.key(QStringLiteral("space"));
    QVERIFY(waitFor(
            [&] { return QFile::exists(scene.targetFolder() + QLatin1String("/m_index.php")); },
            5000));
    QThread::msleep(800);
    const QImage after = m_session.screenshot(php);
    scene.keepScreenshot(QStringLiteral("page-written"));
    int changed = 0;
    for (int y = 0; y < qMin(before.height(), after.height()); ++y)
        for (int x = 0; x < qMin(before.width(), after.width()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    QVERIFY2(changed > 150, "writing the page gave no sign");
    scene.document(php, QStringLiteral("php-dialog"));

    // Closing every window with the keyboard ends the program with its settings kept.
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^PHP Datei schreiben")));
    m_session.focus(dialog);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^Dialog zur Herstellung")));
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QVERIFY(scene.messageBoxes().isEmpty());
}

void WindowTest::droppedFolderIsRead()
{
    // First start: nothing in the folder field. The folder comes from a file manager.
    GalleryScene scene(m_session, 3);
    QVERIFY(scene.start());
    QProcess fileManager;
    fileManager.setProcessEnvironment(m_session.environment());
    fileManager.start(QStringLiteral(PIXWAND_DRAG_SOURCE), {scene.pictureFolder()});
    const quint64 source = m_session.waitForWindow(QStringLiteral("^drag source$"));
    QVERIFY(source);

    const QRect from = m_session.geometry(source), to = m_session.geometry(scene.window());
    m_session.dragOnScreen(from.center(), to.topLeft() + GalleryScene::cellCentre(7));
    const QList<QColor> colours {scene.pictureColour(0), scene.pictureColour(1),
                                 scene.pictureColour(2)};
    for (int cell = 0; cell < 3; ++cell) {
        // Without a prefix the folder's own order holds: any picture in any cell.
        QVERIFY2(waitFor([&] {
                     const QColor shown
                             = scene.colourAt(scene.window(), GalleryScene::cellCentre(cell));
                     return std::any_of(colours.begin(), colours.end(),
                                        [&](const QColor &c) { return isNear(shown, c, 40); });
                 }),
                 "the dropped folder was not read");
    }
    fileManager.kill();
    fileManager.waitForFinished();

    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
    QCOMPARE(scene.program().setting(QStringLiteral("PIXWANDDLG"), QStringLiteral("BILDVERZ")),
             scene.pictureFolder());
}

// Three notches of the wheel with Ctrl make the cells larger, and the next start shows them at
// that size; back at today's size with Ctrl+0, Ctrl+Right moves the clicked picture one place
// and a conversion numbers the outputs in that order.
void WindowTest::zoomSurvivesRestartAndCtrlRightReorders()
{
    GalleryScene scene(m_session, 4);
    scene.presetFolders();
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    // The pixels of the first picture on the screen: its thumbnail's area.
    const auto firstPictureArea = [&] {
        return countPixels(m_session.screenshot(scene.window()),
                           [&](const QColor &c) { return isNear(c, scene.pictureColour(0), 30); });
    };
    const int before = firstPictureArea();
    m_session.xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    m_session.wheel(scene.window(), GalleryScene::cellCentre(0), -3);
    m_session.xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    // 96 pixels wide at 100, 266 at 280: more than seven times the area.
    QVERIFY2(waitFor([&] { return firstPictureArea() > 6 * before; }, 10000),
             qPrintable(QStringLiteral("%1 pixels, then %2").arg(before).arg(firstPictureArea())));
    QCOMPARE(scene.program().setting(QStringLiteral("PIXWANDDLG"), QStringLiteral("ZELLGROESSE")),
             QStringLiteral("280"));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());

    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY2(waitFor([&] { return firstPictureArea() > 6 * before; }, 10000),
             "the size did not survive the restart");

    // A click on the first cell (280 pixels now) gives it the focus.
    m_session.click(scene.window(), GalleryScene::cellRect(0).topLeft() + QPoint(140, 100));
    m_session.key(QStringLiteral("ctrl+0"));
    QVERIFY(waitFor([&] { return qAbs(firstPictureArea() - before) < before / 10; }, 10000));
    m_session.key(QStringLiteral("ctrl+Right"));
    const QList<int> expected = {1, 0, 2, 3};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(scene.waitForCellColour(i, scene.pictureColour(expected.at(i))));

    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    m_session.click(dialog, GalleryScene::startButton());
    QVERIFY(waitFor(
            [&] { return QFile::exists(scene.targetFolder() + QLatin1String("/big3.jpg")); }));
    QThread::msleep(1000);
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(isNear(scene.outputColour(QStringLiteral("big"), i),
                       scene.pictureColour(expected.at(i)), 40));
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"

// The order is the user's work: sorted by capture time and moved three times, it survives
// Escape and a new start; pictures added later go where the rule puts them; the steps made
// after a reading are undone and redone with the keys, and a conversion numbers the outputs in
// the order shown.
void WindowTest::orderSurvivesRestartAndUndo()
{
    GalleryScene scene(m_session, 4);
    scene.presetFolders();
    // Taken in the reverse order of their names: the capture times (the files' times, as they
    // carry no EXIF) put p004 first.
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    const auto setTime = [&](const QString &name, const QDateTime &time) {
        QFile file(scene.pictureFolder() + '/' + name);
        return file.open(QIODevice::ReadWrite)
                && file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    for (int i = 0; i < 4; ++i)
        QVERIFY(setTime(scene.pictureNames().at(i), base.addSecs(-60 * i)));
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    const auto shows = [&](const QList<int> &order) {
        for (int i = 0; i < order.size(); ++i) {
            if (!scene.waitForCellColour(i, scene.pictureColour(order.at(i)))) {
                scene.keepScreenshot(QStringLiteral("order"));
                return false;
            }
        }
        return true;
    };

    // The order menu opens on a free cell with nothing marked; its first enabled entry.
    m_session.click(scene.window(), GalleryScene::cellCentre(5), 3);
    QThread::msleep(500);
    m_session.key(QStringLiteral("Down"));
    m_session.key(QStringLiteral("Return"));
    QVERIFY2(shows({3, 2, 1, 0}), "not in capture order");
    const auto step = [&](int marked, int target, const QString &modifier) {
        m_session.click(scene.window(), GalleryScene::cellCentre(marked));
        m_session.click(scene.window(), GalleryScene::cellCentre(target), 1, modifier);
    };
    step(0, 2, QString()); // swap: 1 2 3 0
    QVERIFY(shows({1, 2, 3, 0}));
    step(3, 1, QStringLiteral("shift")); // before: 1 0 2 3
    QVERIFY(shows({1, 0, 2, 3}));
    step(0, 2, QStringLiteral("ctrl")); // after: 0 2 1 3
    QVERIFY(shows({0, 2, 1, 3}));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());

    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY2(shows({0, 2, 1, 3}), "the order did not survive the restart");

    // One picture taken before all the others, one with a later name taken now.
    scene.addPicture(QStringLiteral("p000.jpg"), QColor(250, 250, 250));
    scene.addPicture(QStringLiteral("p009.jpg"), QColor(20, 20, 20));
    QVERIFY(setTime(QStringLiteral("p000.jpg"), base.addSecs(-3600)));
    m_session.click(scene.window(), GalleryScene::readButton());
    const int early = 4, late = 5;
    QVERIFY2(shows({early, 0, 2, 1, 3, late}), "the new pictures are not where the rule puts them");

    step(0, 5, QString()); // late 0 2 1 3 early
    QVERIFY(shows({late, 0, 2, 1, 3, early}));
    step(1, 4, QStringLiteral("shift")); // late 2 1 0 3 early
    QVERIFY(shows({late, 2, 1, 0, 3, early}));
    step(2, 0, QStringLiteral("ctrl")); // late 1 2 0 3 early
    QVERIFY(shows({late, 1, 2, 0, 3, early}));
    for (int i = 0; i < 3; ++i)
        m_session.key(QStringLiteral("ctrl+z"));
    QVERIFY(shows({early, 0, 2, 1, 3, late}));
    m_session.key(QStringLiteral("ctrl+shift+z"));
    const QList<int> expected = {late, 0, 2, 1, 3, early};
    QVERIFY(shows(expected));

    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    m_session.click(dialog, GalleryScene::startButton());
    QVERIFY(waitFor(
            [&] { return QFile::exists(scene.targetFolder() + QLatin1String("/big5.jpg")); }));
    QThread::msleep(1000);
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(isNear(scene.outputColour(QStringLiteral("big"), i),
                       scene.pictureColour(expected.at(i)), 40));
    // Nothing was written into the picture folder.
    QCOMPARE(QDir(scene.pictureFolder())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .size(),
             6);
}

void WindowTest::fullViewFillsTheWindowAndSteps()
{
    // Far down the list a colour no other picture comes near: seeing it in the grid after the
    // view means the grid scrolled to it.
    GalleryScene scene(m_session, 22);
    const QColor far(128, 0, 128);
    scene.addPicture(QStringLiteral("p023.jpg"), far);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));
    // The order of the list, not of the names: the second and the third trade places.
    m_session.click(scene.window(), GalleryScene::cellCentre(1));
    m_session.click(scene.window(), GalleryScene::cellCentre(2));
    QVERIFY(scene.waitForCellColour(1, scene.pictureColour(2)));
    QCOMPARE(shareOf(m_session.screenshot(scene.window()), far), 0.0);

    auto fills = [&](const QColor &colour) {
        return waitFor([&] { return shareOf(m_session.screenshot(scene.window()), colour) > 0.7; },
                       10000);
    };
    m_session.doubleClick(scene.window(), GalleryScene::cellCentre(1));
    QVERIFY2(fills(scene.pictureColour(2)), "a double click did not show the picture large");
    m_session.key(QStringLiteral("Right"));
    QVERIFY2(fills(scene.pictureColour(1)), "Right did not show the next picture in the order");
    for (int i = 0; i < 25; ++i) // the last one stops it
        m_session.key(QStringLiteral("Right"));
    QVERIFY(fills(far));

    m_session.key(QStringLiteral("Escape"));
    QVERIFY(waitFor([&] {
        const double share = shareOf(m_session.screenshot(scene.window()), far);
        return share > 0.01 && share < 0.2;
    }));
    QVERIFY2(scene.program().isRunning(), "Escape over the view closed the window");
    m_session.key(QStringLiteral("Escape")); // the grid's Escape closes as before
    QVERIFY(scene.program().waitForCleanExit());
}

void WindowTest::fitsASmallScreenAtScaleTwo()
{
    // The thumbnail's width at scale 1, on the session's big screen.
    int widthAtOne = 0;
    {
        GalleryScene scene(m_session, 2);
        scene.presetFolders();
        QVERIFY(scene.start());
        QVERIFY(scene.readPictures());
        widthAtOne = runWidth(m_session.screenshot(scene.window()), GalleryScene::cellCentre(0),
                              scene.pictureColour(0));
    }
    QVERIFY(widthAtOne > 50);

    XSession laptop(QSize(1280, 800));
    const QString whyNot = laptop.start();
    QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot));
    const QRect screen(0, 0, 1280, 800);
    auto shown = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    GalleryScene scene(laptop, 2);
    scene.program().setEnvironmentValue(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    scene.presetFolders();
    QVERIFY(scene.start());
    const QRect main = laptop.geometry(scene.window());
    QVERIFY2(screen.contains(main), qPrintable(shown(main)));
    // The controls the test aims at stand where they stood, in pixels twice the size.
    laptop.click(scene.window(), GalleryScene::readButton() * 2);
    const QPoint cell = GalleryScene::cellCentre(0) * 2;
    QVERIFY(waitFor([&] {
        return isNear(QColor(laptop.screenshot(scene.window()).pixel(cell)), scene.pictureColour(0),
                      40);
    }));
    const int widthAtTwo
            = runWidth(laptop.screenshot(scene.window()), cell, scene.pictureColour(0));
    QVERIFY2(qAbs(widthAtTwo - 2 * widthAtOne) <= 4,
             qPrintable(QStringLiteral("%1 at scale 1, %2 at 2").arg(widthAtOne).arg(widthAtTwo)));

    laptop.click(scene.window(), GalleryScene::convertButton() * 2);
    const quint64 dialog = laptop.waitForWindow(QStringLiteral("^Dialog zur Herstellung"),
                                                scene.program().pid());
    QVERIFY(dialog);
    const QRect place = laptop.geometry(dialog);
    QVERIFY2(screen.contains(place), qPrintable(shown(place)));
}
