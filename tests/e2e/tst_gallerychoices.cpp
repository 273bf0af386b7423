// The photographer's choices at the real window: a removed picture brought back after a
// restart, the zoom keys right after a reading, and our own outputs left out of a reading of
// the folder they were written into. The built program runs in its own process on a private
// X server, driven by real key presses and clicks, judged by the files it writes, its
// settings and the screen.

#include "GalleryScene.h"
#include "TestPictures.h"
#include "Waiting.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <functional>

using TestPictures::isNear;

namespace {

int countNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isNear(QColor(image.pixel(x, y)), colour, 30) ? 1 : 0;
    return count;
}

// The status bar of the main window inside its borders, from the left edge.
QImage statusBar(const XSession &session, quint64 window)
{
    const QImage shot = session.screenshot(window);
    return shot.copy(0, shot.height() - 18, shot.width(), 16);
}

// Where the status bar's text stands between the columns from and to: its first and last
// column of dark pixels, or -1 and -1 for none. The count stands right of the middle, the
// status text (a note) left of it.
QPair<int, int> textSpan(const QImage &bar, int from, int to)
{
    QPair<int, int> span(-1, -1);
    for (int x = qMax(0, from); x < qMin(to, bar.width()); ++x) {
        for (int y = 0; y < bar.height(); ++y) {
            if (qGray(bar.pixel(x, y)) < 100) {
                span = {span.first < 0 ? x : span.first, x};
                break;
            }
        }
    }
    return span;
}

int textWidth(const QImage &bar, int from, int to)
{
    const QPair<int, int> span = textSpan(bar, from, to);
    return span.first < 0 ? 0 : span.second - span.first + 1;
}

// The part of the status bar the picture count stands in.
QImage countPane(const QImage &bar)
{
    return bar.copy(bar.width() / 2, 0, bar.width() - bar.width() / 2, bar.height());
}

QStringList outputs(const QString &folder, const QString &stem)
{
    return QDir(folder).entryList({stem + QLatin1String("*.jpg")}, QDir::Files);
}

} // namespace

class GalleryChoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void removedPictureComesBackAfterRestart();
    void zoomKeysWorkRightAfterReading_data();
    void zoomKeysWorkRightAfterReading();
    void outputsInsideThePictureFolderAreNotRead();

private:
    // Waits until the cells show the pictures of these indices, from the first cell on.
    bool shows(GalleryScene &scene, const QList<int> &order);
    // Runs the conversion of the pictures read and waits for the last output of stem.
    bool convert(GalleryScene &scene, const QString &folder, const QString &lastOutput);

    XSession m_session;
    QString m_whyNot;
};

void GalleryChoicesTest::initTestCase()
{
    m_whyNot = m_session.start();
    if (!m_whyNot.isEmpty())
        qInfo("The tests at the real window are skipped: %s", qPrintable(m_whyNot));
}

void GalleryChoicesTest::init()
{
    if (!m_whyNot.isEmpty())
        QSKIP(qPrintable(m_whyNot));
}

bool GalleryChoicesTest::shows(GalleryScene &scene, const QList<int> &order)
{
    for (int i = 0; i < order.size(); ++i) {
        if (!scene.waitForCellColour(i, scene.pictureColour(order.at(i))))
            return false;
    }
    return true;
}

bool GalleryChoicesTest::convert(GalleryScene &scene, const QString &folder,
                                 const QString &lastOutput)
{
    const quint64 dialog = scene.openConversionDialog();
    if (!dialog)
        return false;
    m_session.click(dialog, GalleryScene::startButton());
    if (!waitFor([&] { return QFile::exists(folder + u'/' + lastOutput); }, 60000))
        return false;
    QThread::msleep(1000);
    m_session.focus(dialog);
    m_session.key(QStringLiteral("Escape"));
    return m_session.waitUntilNoWindow(QStringLiteral("^Dialog zur Herstellung"));
}

// Removed with Delete, the picture stays out after a restart, and the status bar says so;
// "Entfernte Bilder wieder aufnehmen" in the order menu puts it back by name, and a run
// writes all thirty outputs, in the order shown.
void GalleryChoicesTest::removedPictureComesBackAfterRestart()
{
    GalleryScene scene(m_session, 30);
    scene.presetFolders();
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(shows(scene, {0, 1, 2, 3}));
    // "30 Bilder", as the program draws it.
    const QImage allCounted = countPane(statusBar(m_session, scene.window()));
    const int countWidth = textWidth(allCounted, 0, allCounted.width());
    QVERIFY(countWidth > 0);

    m_session.click(scene.window(), GalleryScene::cellCentre(1)); // marks it
    m_session.key(QStringLiteral("Delete"));
    QVERIFY2(shows(scene, {0, 2, 3}), "Delete did not remove the marked picture");
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());

    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY2(shows(scene, {0, 2, 3}), "the removal did not survive the restart");
    // "29 von 30 Bildern, 1 entfernt": three times as long as "30 Bilder".
    QVERIFY2(waitFor([&] {
                 const QImage counted = countPane(statusBar(m_session, scene.window()));
                 return textWidth(counted, 0, counted.width()) > 5 * countWidth / 2;
             }),
             "the status bar does not say that a picture is removed");

    // The order menu opens in the gap below the first cell, with nothing marked; the fourth
    // of its enabled entries (undo and redo have nothing to do after a restart).
    const QRect first = GalleryScene::cellRect(0);
    m_session.click(scene.window(), QPoint(first.center().x(), first.bottom() + 3), 3);
    QThread::msleep(500);
    for (int i = 0; i < 4; ++i)
        m_session.key(QStringLiteral("Down"));
    m_session.key(QStringLiteral("Return"));
    QVERIFY2(shows(scene, {0, 1, 2, 3}), "the removed picture did not come back");
    QVERIFY2(waitFor([&] { return countPane(statusBar(m_session, scene.window())) == allCounted; }),
             "the status bar does not count 30 pictures again");

    QVERIFY(convert(scene, scene.targetFolder(), QStringLiteral("big29.jpg")));
    const QStringList written = outputs(scene.targetFolder(), QStringLiteral("big"));
    QCOMPARE(written.size(), 30);
    for (int i = 0; i < 30; ++i)
        QVERIFY2(isNear(scene.outputColour(QStringLiteral("big"), i), scene.pictureColour(i), 40),
                 qPrintable(QString::number(i)));
}

void GalleryChoicesTest::zoomKeysWorkRightAfterReading_data()
{
    // Where the focus is when the keys come: as the reading left it, or in the folder field.
    QTest::addColumn<bool>("inFolderField");
    QTest::newRow("right after reading") << false;
    QTest::newRow("in the folder field") << true;
}

// Ctrl+plus makes the cells larger without a click on the grid, Ctrl+minus and Ctrl+0 make
// them smaller again; the size is kept in the settings.
void GalleryChoicesTest::zoomKeysWorkRightAfterReading()
{
    QFETCH(bool, inFolderField);
    GalleryScene scene(m_session, 4);
    scene.presetFolders();
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    if (inFolderField)
        m_session.click(scene.window(), GalleryScene::folderField());
    const auto firstPictureArea = [&] {
        return countNear(m_session.screenshot(scene.window()), scene.pictureColour(0));
    };
    const int before = firstPictureArea();
    QVERIFY(before > 0);
    const QString section = QStringLiteral("PIXWANDDLG"), key = QStringLiteral("ZELLGROESSE");

    // 96 pixels wide at 100, 136 at 140: about twice the area.
    m_session.key(QStringLiteral("ctrl+plus"));
    QVERIFY2(waitFor([&] { return firstPictureArea() > before * 3 / 2; }, 10000),
             qPrintable(QStringLiteral("%1 pixels, then %2").arg(before).arg(firstPictureArea())));
    QCOMPARE(scene.program().setting(section, key), QStringLiteral("140"));
    m_session.key(QStringLiteral("ctrl+plus"));
    QVERIFY(waitFor([&] { return scene.program().setting(section, key) == u"200"; }, 10000));
    m_session.key(QStringLiteral("ctrl+minus"));
    QVERIFY(waitFor([&] { return scene.program().setting(section, key) == u"140"; }, 10000));
    m_session.key(QStringLiteral("ctrl+0"));
    QVERIFY(waitFor([&] { return qAbs(firstPictureArea() - before) < before / 10; }, 10000));
    QCOMPARE(scene.program().setting(section, key), QStringLiteral("100"));
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
}

// Converted into "web" inside the picture folder, the outputs are not read back with the
// subfolders: the same thirty pictures, and the status bar says how many were left out.
void GalleryChoicesTest::outputsInsideThePictureFolderAreNotRead()
{
    GalleryScene scene(m_session, 30);
    scene.presetFolders();
    const QString web = scene.pictureFolder() + QLatin1String("/web");
    const QString section = QStringLiteral("PIXWANDDLG");
    scene.program().presetSetting(QStringLiteral("KONVERTDLG"), QStringLiteral("ERG_VERZ"), web);
    scene.program().presetSetting(section, QStringLiteral("SUBVERZ"), QStringLiteral("1"));
    // Every file of the folder counts, the outputs' names too.
    scene.program().presetSetting(section, QStringLiteral("PREFIX"), QString());
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(shows(scene, {0, 1, 2}));
    // "30 Bilder", as the program draws it; the status text names the last file read.
    const QImage thirty = countPane(statusBar(m_session, scene.window()));
    QVERIFY(textWidth(thirty, 0, thirty.width()) > 0);
    const QImage progress = statusBar(m_session, scene.window()).copy(0, 0, thirty.width(), 16);
    QVERIFY(convert(scene, web, QStringLiteral("big29.jpg")));
    QCOMPARE(outputs(web, QStringLiteral("big")).size(), 30);

    m_session.click(scene.window(), GalleryScene::readButton());
    // The note "30 Ausgaben in „web“ werden nicht eingelesen.", over four times as long as
    // the count; the count the same "30 Bilder" as before.
    const auto noted = [&] {
        const QImage bar = statusBar(m_session, scene.window());
        return bar.copy(0, 0, thirty.width(), 16) != progress
                && textWidth(bar, 0, bar.width() / 2) > 4 * textWidth(thirty, 0, thirty.width());
    };
    const bool hasNote = waitFor(noted);
    QVERIFY2(hasNote, "no note about the outputs left out");
    QVERIFY(shows(scene, {0, 1, 2}));
    QVERIFY2(countPane(statusBar(m_session, scene.window())) == thirty,
             "the outputs were read as pictures");
    // Reading wrote nothing: the folder holds the pictures and the outputs only.
    QCOMPARE(QDir(scene.pictureFolder())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .size(),
             31);
}

QTEST_MAIN(GalleryChoicesTest)
#include "tst_gallerychoices.moc"
