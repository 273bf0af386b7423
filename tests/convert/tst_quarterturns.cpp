#include "TestEntries.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "convert/ConversionWork.h"
#include "convert/KindJob.h"
#include "files/AtomicFile.h"
#include "files/ProtectedFiles.h"
#include "imaging/PictureEntry.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

// The user's quarter turns on top of every EXIF orientation, as the run applies them: the
// fitted and the square outputs come out at the turned sizes and show the picture turned, the
// square cut from the turned picture; a JPEG's copy keeps its pixels and gets the orientation
// that shows it turned; the copy of another format stays the file.
class TestQuarterTurns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turnsEveryOutputOnTopOfTheOrientation_data();
    void turnsEveryOutputOnTopOfTheOrientation();
};

namespace {

// A landscape picture: 3:2, so the fit and the square's cut differ for every turn.
const QSize kUpright(96, 64);

KindJob jobOf(Kind kind, const QString &stem, const QString &folder, QSize box)
{
    KindJob job;
    job.m_kind = kind;
    job.m_fileStem = stem;
    job.m_targetFolder = folder + '/';
    job.m_box = QRect(QPoint(0, 0), box);
    job.m_quality = 95;
    return job;
}

// The quadrant that a clockwise quarter turn brings the quadrant at place to.
Quadrant turnedOnce(Quadrant place)
{
    switch (place) {
    case Quadrant::TopLeft:
        return Quadrant::TopRight;
    case Quadrant::TopRight:
        return Quadrant::BottomRight;
    case Quadrant::BottomRight:
        return Quadrant::BottomLeft;
    case Quadrant::BottomLeft:
        return Quadrant::TopLeft;
    }
    return place;
}

// The colour the upright picture turned by turns shows in the quadrant at place.
QColor expectedAt(Quadrant place, int turns)
{
    for (Quadrant source : kQuadrants) {
        Quadrant moved = source;
        for (int i = 0; i < turns; ++i)
            moved = turnedOnce(moved);
        if (moved == place)
            return quadrantColor(source);
    }
    return QColor();
}

QImage readStored(const QString &path, bool applyOrientation)
{
    QImageReader reader(path);
    reader.setAutoTransform(applyOrientation);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

void verifyTurned(const QImage &image, int turns, const char *what)
{
    for (Quadrant place : kQuadrants)
        QVERIFY2(isNear(sample(image, place), expectedAt(place, turns), 40), what);
}

} // namespace

void TestQuarterTurns::turnsEveryOutputOnTopOfTheOrientation_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("turns");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (int turns = 0; turns < 4; ++turns)
            QTest::addRow("jpeg o%d t%d", orientation, turns)
                    << QByteArray("jpeg") << orientation << turns;
    }
    // Another format: the outputs are turned, its copy is not touched.
    for (int turns : {1, 2})
        QTest::addRow("png o6 t%d", turns) << QByteArray("png") << 6 << turns;
}

void TestQuarterTurns::turnsEveryOutputOnTopOfTheOrientation()
{
    QFETCH(QByteArray, format);
    QFETCH(int, orientation);
    QFETCH(int, turns);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sourcePath = dir.filePath(QStringLiteral("source.") + format);
    const QByteArray sourceBytes = orientedBytes(kUpright, orientation, format.constData());
    TestFiles::write(sourcePath, sourceBytes);
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(sourcePath));

    const KindJob fitted = jobOf(Kind::Medium, QStringLiteral("medium"), dir.path(), {48, 48});
    const KindJob square = jobOf(Kind::Square, QStringLiteral("square"), dir.path(), {40, 20});
    const KindJob copy = jobOf(Kind::Original, QStringLiteral("orgpic"), dir.path(), {});
    ConversionSource source;
    source.m_picture = entry.m_file;
    source.m_path = entry.m_path;
    source.m_quarterTurns = turns;
    const QList<PictureOutcome> outcomes
            = convertPicture(source, 7, {&fitted, &square, &copy}, ProtectedFiles(), 1 << 30);
    QCOMPARE(outcomes.size(), 3);
    for (const PictureOutcome &outcome : outcomes) {
        QVERIFY2(outcome.m_ok, qPrintable(outcome.m_message));
        QVERIFY(AtomicFile::commit(outcome.m_staged).ok);
    }

    // The box fit uses the turned sides: 96 x 64 into 48 x 48 is 48 x 32, turned 32 x 48.
    const bool across = turns % 2 == 1;
    const QImage medium = readStored(fitted.outputPath(7), true);
    QCOMPARE(medium.size(), across ? QSize(32, 48) : QSize(48, 32));
    verifyTurned(medium, turns, "fitted output");
    // The square is the middle of the turned picture, stretched to its box: every corner's
    // quadrant shows the turned picture's colour there.
    const QImage cut = readStored(square.outputPath(7), true);
    QCOMPARE(cut.size(), QSize(40, 20));
    verifyTurned(cut, turns, "square output");

    const QByteArray copied = TestFiles::read(copy.outputPath(7));
    if (format != "jpeg" || turns == 0) {
        QCOMPARE(copied, sourceBytes);
        return;
    }
    // The same pixels as stored, and an orientation under which a viewer shows them turned.
    QCOMPARE(readStored(copy.outputPath(7), false), readStored(sourcePath, false));
    verifyTurned(readStored(copy.outputPath(7), true), turns, "copy as a viewer shows it");
}

QTEST_GUILESS_MAIN(TestQuarterTurns)
#include "tst_quarterturns.moc"
