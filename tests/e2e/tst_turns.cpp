// Turning a picture at the real window: the keys on the marked picture, the undo,
// the turn kept over a restart, and the run's outputs and copy of that picture.

#include "GalleryScene.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "Waiting.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QThread>

#include <functional>

using namespace TestPictures;

namespace {

// The colours the four quadrants of a quadrants() picture show after it is turned by quarters
// clockwise (negative: to the left), top left, top right, bottom left, bottom right.
QList<QColor> turnedColours(int quarters)
{
    // Clockwise round the picture: each place shows, after a quarter turn to the right, what
    // the place before it showed.
    const Quadrant round[]
            = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomRight, Quadrant::BottomLeft};
    const auto placeOf = [&](Quadrant q) {
        for (int i = 0; i < 4; ++i) {
            if (round[i] == q)
                return i;
        }
        return 0;
    };
    QList<QColor> colours;
    for (Quadrant place : kQuadrants)
        colours << quadrantColor(round[((placeOf(place) - quarters) % 4 + 4) % 4]);
    return colours;
}

bool showsTurned(const QImage &image, int quarters)
{
    const QList<QColor> expected = turnedColours(quarters);
    for (int i = 0; i < 4; ++i) {
        if (!isNear(sample(image, kQuadrants[i]), expected.at(i), 40))
            return false;
    }
    return true;
}

QImage readImage(const QString &path, bool applyOrientation)
{
    QImageReader reader(path);
    reader.setAutoTransform(applyOrientation);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TurnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void turnUndoTurnRestartAndRun();

private:
    // The picture in the first cell as the window shows it, cut from a screenshot: the middle
    // of the cell, where a landscape and a portrait picture both lie.
    QImage firstCell(const GalleryScene &scene) const;
    bool waitForFirstCell(const GalleryScene &scene, int quarters) const;

    XSession m_session;
    QString m_whyNot;
};

void TurnsTest::initTestCase()
{
    m_whyNot = m_session.start();
    if (!m_whyNot.isEmpty())
        QSKIP(qPrintable(m_whyNot));
}

QImage TurnsTest::firstCell(const GalleryScene &scene) const
{
    const QRect cell = GalleryScene::cellRect(0);
    const QRect middle(cell.center() - QPoint(22, 22), QSize(44, 44));
    return m_session.screenshot(scene.window()).copy(middle);
}

bool TurnsTest::waitForFirstCell(const GalleryScene &scene, int quarters) const
{
    if (waitFor([&] { return showsTurned(firstCell(scene), quarters); }, 15000))
        return true;
    scene.keepScreenshot(QStringLiteral("turn-%1").arg(quarters));
    return false;
}

void TurnsTest::turnUndoTurnRestartAndRun()
{
    GalleryScene scene(m_session, 3);
    // The first picture shows which way it is turned; stored on its side with an orientation
    // tag, so the turns come on top of the tag.
    const QString first = scene.pictureFolder() + '/' + scene.pictureNames().at(0);
    writeJpeg(first, QSize(160, 120), 6);
    scene.presetFolders({QStringLiteral("GROSS"), QStringLiteral("QUAD"), QStringLiteral("ORG")});
    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    QVERIFY2(waitForFirstCell(scene, 0), "the picture is not upright");

    // A click marks the picture; Ctrl+R turns the marked one.
    m_session.click(scene.window(), GalleryScene::cellCentre(0));
    m_session.key(QStringLiteral("ctrl+r"));
    QVERIFY2(waitForFirstCell(scene, 1), "Ctrl+R did not turn the cell");
    m_session.key(QStringLiteral("ctrl+z"));
    QVERIFY2(waitForFirstCell(scene, 0), "the undo did not turn it back");
    m_session.key(QStringLiteral("ctrl+l"));
    QVERIFY2(waitForFirstCell(scene, -1), "Ctrl+L did not turn the cell");
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());

    QVERIFY(scene.start());
    QVERIFY(scene.readPictures());
    QVERIFY2(waitForFirstCell(scene, -1), "the turn did not survive the restart");

    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    m_session.click(dialog, GalleryScene::startButton());
    const QDir target(scene.targetFolder());
    QVERIFY(waitFor([&] {
        return QFile::exists(target.filePath(QStringLiteral("orgpic2.jpg")))
                && QFile::exists(target.filePath(QStringLiteral("big2.jpg")))
                && QFile::exists(target.filePath(QStringLiteral("quad2.jpg")));
    }));
    QThread::msleep(1000);

    // The outputs of the turned picture show it turned to the left: portrait, as it now stands.
    const QImage big = readImage(target.filePath(QStringLiteral("big0.jpg")), true);
    QVERIFY(!big.isNull());
    QVERIFY2(big.height() > big.width(), "the big output is not portrait");
    QVERIFY2(showsTurned(big, -1), "the big output is not turned");
    QVERIFY2(showsTurned(readImage(target.filePath(QStringLiteral("quad0.jpg")), true), -1),
             "the square is not turned");
    // The copy: the very pixels of the file, with an orientation that shows them turned.
    const QString copy = target.filePath(QStringLiteral("orgpic0.jpg"));
    QCOMPARE(readImage(copy, false), readImage(first, false));
    QVERIFY2(showsTurned(readImage(copy, true), -1), "the copy's orientation is not turned");
    QVERIFY(TestFiles::read(copy) != TestFiles::read(first));
    // The other pictures were not turned: their copies are their files.
    QCOMPARE(TestFiles::read(target.filePath(QStringLiteral("orgpic1.jpg"))),
             TestFiles::read(scene.pictureFolder() + '/' + scene.pictureNames().at(1)));
}

QTEST_MAIN(TurnsTest)
#include "tst_turns.moc"
