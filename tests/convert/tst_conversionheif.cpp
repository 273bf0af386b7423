/*
 * Encodes small HEIC and AVIF pictures, converts them in one run and inspects each output's size,
 * content and header. Each data row makes three sources: two with coloured quadrants that check
 * the turning, and one of a single wide-gamut colour that checks the conversion to sRGB and the
 * removal of metadata. A source's place in the list is also the number in its output names, and
 * the checks rely on the colour picture being the last.
 */
#include "ConversionTestKit.h"
#include "HeifFixtures.h"
#include "TestPictures.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>

using namespace ConversionTestKit;
using namespace TestPictures;

// Phone pictures through a whole run: HEIC and AVIF, turned by their own transformations and
// tagged with a wide colour space, come out as every kind at the sizes of their upright
// picture, upright, in sRGB and without metadata; their copies stay byte for byte.
class TestConversionHeif : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsToEveryKind_data();
    void convertsToEveryKind();

private:
    // Both rows use this folder, each in a subfolder named after its suffix, so their files do not
    // mix.
    QTemporaryDir m_dir;
};

void TestConversionHeif::convertsToEveryKind_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("HEIC (x265)") << "heic";
    QTest::newRow("AVIF (AOM)") << "avif";
}

void TestConversionHeif::convertsToEveryKind()
{
    QFETCH(QString, suffix);
    // The encoders are optional parts of an installation, so a missing one skips the row instead
    // of failing it.
    const QString reason = HeifFixtures::missingEncoder(suffix);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QString source = m_dir.filePath(suffix + "/src");
    const QString target = m_dir.filePath(suffix + "/web");
    QVERIFY(QDir().mkpath(source) && QDir().mkpath(target));
    const QSize upright(400, 300);
    QStringList paths;
    QString error;
    // Rotated a quarter turn, and transposed (turned and mirrored).
    for (int orientation : {6, 5}) {
        // Orientations 5 and 6 both exchange width and height, so a transformation that is not
        // applied shows in the output sizes as well as in the quadrants.
        paths << QStringLiteral("%1/turned%2.%3").arg(source).arg(orientation).arg(suffix);
        QVERIFY2(HeifFixtures::encodeWithLibheif(quadrants(upright), paths.last(), {orientation},
                                                 &error),
                 qPrintable(error));
    }
    // A Display P3 colour with EXIF, taken over by heif-enc from a JPEG.
    const QColor stored(40, 200, 60);
    const QString jpeg = source + "/p3.jpg.in";
    writeJpegWithProfile(jpeg, upright, stored, QColorSpace(QColorSpace::DisplayP3));
    // Orientation 1 means upright: it adds an EXIF block without asking for another turn.
    TestFiles::write(jpeg, withExifOrientation(TestFiles::read(jpeg), 1));
    paths << source + "/p3." + suffix;
    QVERIFY2(HeifFixtures::encodeFile(jpeg, paths.last(), {}, &error), qPrintable(error));
    // Makes sure the metadata really reached the source, since its absence from the outputs would
    // otherwise prove nothing.
    QVERIFY(TestFiles::read(paths.last()).contains("Exif"));

    PictureList list;
    load(list, paths);
    ConversionRun run;
    Recorder recorder(run);
    ConversionSettings settings = settingsInto(target, QString());
    settings[Kind::Archive].enabled = false; // the archive has its own tests
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY2(recorder.allOk, qPrintable(recorder.lines.join('\n')));

    // The sizes follow from the upright 400 x 300. For pic the smaller of 1500/400 and 480/300 is
    // 1.6, which enlarges it to 640 x 480; for tn the smaller factor is 90/300 = 0.3, giving 120 x
    // 90.
    const QList<QPair<QString, QSize>> outputs {{"big", QSize(240, 180)}, // 60 %
                                                {"pic", QSize(640, 480)}, // into 1500 x 480
                                                {"tn", QSize(120, 90)}, // into 160 x 90
                                                {"quad", QSize(100, 100)}};
    // The conversion drives the red of this colour from 40 to the bottom of its range, far beyond
    // the tolerance of 6 used below, so an unconverted picture cannot pass.
    const QColor inSRgb = QColorSpace(QColorSpace::DisplayP3)
                                  .transformationToColorSpace(QColorSpace::SRgb)
                                  .map(stored);
    for (int i = 0; i < paths.size(); ++i) {
        // The copy keeps the HEIC or AVIF bytes although its name ends in .jpg.
        QCOMPARE(TestFiles::read(QStringLiteral("%1/orgpic%2.jpg").arg(target).arg(i)),
                 TestFiles::read(paths[i]));
        for (const auto &[stem, size] : outputs) {
            const QString output = QStringLiteral("%1/%2%3.jpg").arg(target, stem).arg(i);
            const QByteArray bytes = TestFiles::read(output);
            const QImage image = QImage::fromData(bytes, "jpeg");
            QCOMPARE(image.size(), size);
            // These markers are APP1 for EXIF and XMP, APP2 for the ICC profile, and the comment.
            // Without a profile the pixels themselves must be sRGB, which the colour check
            // confirms.
            for (int marker : headerMarkers(bytes))
                QVERIFY2(marker != 0xE1 && marker != 0xE2 && marker != 0xFE,
                         qPrintable(output + ": marker " + QString::number(marker, 16)));
            // Position 2 is the picture of one colour, so its centre stands for the whole and
            // there are no quadrants to compare.
            if (i == 2) {
                QVERIFY2(isNear(image.pixelColor(size.width() / 2, size.height() / 2), inSRgb, 6),
                         qPrintable(output));
                continue;
            }
            for (Quadrant q : kQuadrants)
                QVERIFY2(isNear(sample(image, q), quadrantColor(q), 40),
                         qPrintable(QStringLiteral("%1: quadrant %2 is %3")
                                            .arg(output)
                                            .arg(int(q))
                                            .arg(sample(image, q).name())));
        }
    }
}

QTEST_GUILESS_MAIN(TestConversionHeif)
#include "tst_conversionheif.moc"
