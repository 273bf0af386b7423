/*
 * Checks the imaging code from a picture file to a written JPEG: size, upright position, colour,
 * metadata and what happens on failure. Most tests write a source picture into a temporary folder
 * shared by the whole run, open it through load(), make a bitmap from the entry's m_file, save
 * that with saveAsJpeg() and read the result back to look at single pixels. Expected sizes are
 * fixed numbers, while colours are compared within a tolerance, because scaling and JPEG coding
 * shift them a little. Tests about square placement, refused sizes and file size work on bitmaps
 * painted in memory instead.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

using namespace TestPictures;

namespace {

// Qt's loader does not apply an EXIF orientation by default, so size and pixels come back as they
// are stored. An output that relied on an orientation tag instead of turned pixels would fail the
// comparisons.
QImage readBack(const QString &path)
{
    return QImage(path, "jpeg");
}

// Codes the image in memory, so that a profile or an orientation can be put into the bytes before
// they reach a file. A failed write gives an empty array.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    return writer.write(image) ? bytes : QByteArray();
}

// 400 x 300 of one colour, tagged with space (sRGB stays untagged: no profile at all).
QByteArray flatJpeg(const QColor &colour, QColorSpace::NamedColorSpace space = QColorSpace::SRgb)
{
    // An invalid QColorSpace leaves the image without a tag, which is how the sRGB default ends up
    // with no profile.
    return encoded(
            flat(QSize(400, 300), colour, space == QColorSpace::SRgb ? QColorSpace() : space),
            "jpeg");
}

QByteArray flatPng(const QColor &colour)
{
    return encoded(flat(QSize(400, 300), colour), "png");
}

} // namespace

// The folder and the loaded entries live as long as the test object, so files of earlier tests and
// rows stay there. A test that reuses a name, such as source.jpg, must write the file again before
// loading it.
class TestImageOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests and calls a slot once for each row added by the slot
    // of the same name ending in _data. The two names must therefore change together.
    void writesOutputsOfExactSizeUpright_data();
    void writesOutputsOfExactSizeUpright();
    void squareShowsCentreOfPicture();
    void decodesToFitUprightWithoutEnlarging_data();
    void decodesToFitUprightWithoutEnlarging();
    void subjectSquareHoldsTheSubject_data();
    void subjectSquareHoldsTheSubject();
    void convertsEmbeddedProfileToSRgb_data();
    void convertsEmbeddedProfileToSRgb();
    void writesNoMetadata();
    void flattensAlphaAndConvertsDeepColour();
    void blackLogoOnTransparentGroundStaysALogo();
    void qualityChangesFileSize();
    void failedSaveLeavesNoFile();
    void refusesOutputsThatCannotBeMade();
    void makesOutputsOnSeveralThreadsAtOnce();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Returns null when the file cannot be loaded. The pointer belongs to m_records and must not
    // be deleted by the caller.
    PictureEntry *load(const QString &file);
    QTemporaryDir m_dir;
    // Declared after m_dir and therefore destroyed before it: the entries are gone when the folder
    // is removed.
    QList<std::shared_ptr<PictureEntry>> m_records;
};

PictureEntry *TestImageOps::load(const QString &file)
{
    auto entry = std::make_shared<PictureEntry>();
    if (!entry->loadFromFile(file))
        return nullptr;
    // The list keeps the entry alive; without it the returned pointer would dangle as soon as the
    // local shared pointer goes.
    m_records.append(entry);
    return entry.get();
}

// Adds 20 rows: five outputs for each of two shapes and two orientations. The expected sizes are
// cut down to whole pixels, not rounded up.
void TestImageOps::writesOutputsOfExactSizeUpright_data()
{
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<uint>("percent");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QSize>("expected");
    // 1603 x 1201 makes every shrink-on-load scale leave a remainder.
    const QSize landscape(1603, 1201);
    const QSize portrait = landscape.transposed();
    // Orientation 1 is stored upright. Orientation 6 is stored turned by a quarter, so width and
    // height are swapped in the file.
    for (int orientation : {1, 6}) {
        for (QSize upright : {landscape, portrait}) {
            const bool wide = upright == landscape;
            const char *shape = wide ? "landscape" : "portrait";
            // A percentage other than 0 sets the size here: 60 % of 1603 x 1201 is 961.8 x 720.6,
            // which becomes 961 x 720, well inside the box.
            QTest::addRow("%s o%d big 60%%", shape, orientation)
                    << upright << orientation << QRect(0, 0, 3000, 1500) << 60u << false
                    << (wide ? QSize(961, 720) : QSize(720, 961));
            // With 0 percent the box decides, and its height is what binds: 1603 * 480 / 1201 =
            // 640.7 gives 640, and standing 1201 * 480 / 1603 = 359.6 gives 359.
            QTest::addRow("%s o%d medium", shape, orientation)
                    << upright << orientation << QRect(0, 0, 1500, 480) << 0u << false
                    << (wide ? QSize(640, 480) : QSize(359, 480));
            QTest::addRow("%s o%d small", shape, orientation)
                    << upright << orientation << QRect(0, 0, 160, 90) << 0u << false
                    << (wide ? QSize(120, 90) : QSize(67, 90));
            QTest::addRow("%s o%d square", shape, orientation)
                    << upright << orientation << QRect(0, 0, 100, 100) << 0u << true
                    << QSize(100, 100);
            // The output takes exactly the box's size, even when the box itself is not square.
            QTest::addRow("%s o%d stretched square", shape, orientation)
                    << upright << orientation << QRect(0, 0, 150, 100) << 0u << true
                    << QSize(150, 100);
        }
    }
}

void TestImageOps::writesOutputsOfExactSizeUpright()
{
    QFETCH(QSize, upright);
    QFETCH(int, orientation);
    QFETCH(QRect, box);
    QFETCH(uint, percent);
    QFETCH(bool, square);
    QFETCH(QSize, expected);
    const QString source = path("source.jpg");
    writeJpeg(source, upright, orientation);
    PictureEntry *entry = load(source);
    QVERIFY(entry);

    // The percentage plays no part for a square, whose rows carry 0.
    const Outcome<QImage> made
            = square ? squareOf(*entry->m_file, box) : fitPicture(*entry->m_file, box, percent);
    const QImage bitmap = imageOf(made);
    QVERIFY2(!bitmap.isNull(), qPrintable(made.reason()));
    const QString target = path("out.jpg");
    const Outcome<void> saved = saveAsJpeg(bitmap, target, 90);
    QVERIFY2(saved, qPrintable(saved.reason()));
    const QImage written = readBack(target);
    QCOMPARE(written.size(), expected);
    // The square rows have the same size whichever way the picture is turned, so there only the
    // colours of the quadrants can show a wrong orientation.
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(written, q), quadrantColor(q), 40));
}

void TestImageOps::decodesToFitUprightWithoutEnlarging_data()
{
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    // The height binds: 1600 * 500 / 1200 = 666.7, so 666 x 500.
    QTest::newRow("landscape into a screen")
            << QSize(1600, 1200) << 1 << QSize(800, 500) << QSize(666, 500);
    // The box must be applied to the upright picture. Fitted as stored, 1600 x 1200 would become
    // 666 x 500 and stand 666 high after the turn, beyond the box's 500.
    QTest::newRow("turned by EXIF 6")
            << QSize(1200, 1600) << 6 << QSize(800, 500) << QSize(375, 500);
    QTest::newRow("turned by EXIF 8, wide box")
            << QSize(1600, 800) << 8 << QSize(400, 400) << QSize(400, 200);
    // The box is larger than the picture on both sides, so nothing may be scaled up.
    QTest::newRow("small picture keeps its size")
            << QSize(160, 120) << 6 << QSize(1280, 800) << QSize(160, 120);
}

void TestImageOps::decodesToFitUprightWithoutEnlarging()
{
    QFETCH(QSize, upright);
    QFETCH(int, orientation);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    const QString source = path("source.jpg");
    writeJpeg(source, upright, orientation);
    PictureEntry *entry = load(source);
    QVERIFY(entry);

    const Outcome<QImage> fitted = decodeToFit(*entry->m_file, box);
    const QImage view = imageOf(fitted);
    QVERIFY2(!view.isNull(), qPrintable(fitted.reason()));
    // One pixel of slack lets a side such as 666.7 end as 666 or 667. The box itself is a hard
    // limit, checked without slack below.
    QVERIFY(qAbs(view.width() - expected.width()) <= 1);
    QVERIFY(qAbs(view.height() - expected.height()) <= 1);
    QVERIFY(view.width() <= box.width() && view.height() <= box.height());
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(view, q), quadrantColor(q), 40));
}

void TestImageOps::squareShowsCentreOfPicture()
{
    // Black margins beside the centred square must not show in it, also when the picture
    // was shrunk while decoding.
    QImage picture = quadrants(QSize(1600, 1200));
    {
        // The block ends the painter before the picture is written out.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 200, 1200, Qt::black);
        painter.fillRect(1400, 0, 200, 1200, Qt::black);
    }
    const QString source = path("margins.png");
    writeImage(source, picture, "png");
    writeImage(path("margins.jpg"), picture, "jpeg");
    for (const QString &file : {source, path("margins.jpg")}) {
        PictureEntry *entry = load(file);
        QVERIFY(entry);
        const QImage square = imageOf(squareOf(*entry->m_file, QRect(0, 0, 100, 100)));
        QCOMPARE(square.size(), QSize(100, 100));
        // The centred square spans x from 200 to 1399, and 12 source pixels make one output pixel.
        // Column 1 therefore shows x 212 to 223 and column 98 shows 1376 to 1387, both just inside
        // the black margins, so a square placed about two output pixels off would already turn one
        // of them black.
        QVERIFY(isNear(square.pixelColor(1, 25), quadrantColor(Quadrant::TopLeft), 40));
        QVERIFY(isNear(square.pixelColor(98, 75), quadrantColor(Quadrant::BottomRight), 40));
    }
}

void TestImageOps::convertsEmbeddedProfileToSRgb_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("expected");
    const QColor stored(200, 40, 40);
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.fill(stored);
    // This only labels the stored numbers as Display P3; the conversion on the next line is what
    // changes them.
    probe.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QColor p3InSRgb = probe.convertedToColorSpace(QColorSpace::SRgb).pixelColor(0, 0);
    // A matrix profile, converted by Qt as a reference: the colour must not depend on the
    // orientation (Qt's reader loses the profile when it turns the picture a quarter).
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("matrix profile, orientation %d", orientation)
                << withExifOrientation(flatJpeg(stored, QColorSpace::DisplayP3), orientation)
                << p3InSRgb;
    // A table-based profile that swaps red and blue; Qt's reader ignores such profiles.
    const QColor swapped(stored.blue(), stored.green(), stored.red());
    // Swapping turns the stored (200, 40, 40) into (40, 40, 200). A profile that was ignored would
    // leave the picture red, far outside the tolerance of 6.
    const QByteArray lut = swappingLutProfile();
    QTest::newRow("table-based profile, JPEG") << withIccProfile(flatJpeg(stored), lut) << swapped;
    QTest::newRow("table-based profile, JPEG at orientation 6")
            << withExifOrientation(withIccProfile(flatJpeg(stored), lut), 6) << swapped;
    QTest::newRow("table-based profile, PNG") << withIccProfile(flatPng(stored), lut) << swapped;
}

void TestImageOps::convertsEmbeddedProfileToSRgb()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, expected);
    // The name has no extension, while the rows hold JPEG as well as PNG data, so the format has
    // to be found from the contents.
    const QString source = path("profiled");
    TestFiles::write(source, bytes);
    PictureEntry *entry = load(source);
    QVERIFY(entry);

    const QImage thumbnail = createThumbnail(*entry, QSize(96, 96));
    QCOMPARE(thumbnail.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // 400 x 300 fitted into 96 x 96 is 96 x 72, so this is the centre of the thumbnail.
    QVERIFY2(isNear(thumbnail.pixelColor(48, 36), expected, 6),
             qPrintable(thumbnail.pixelColor(48, 36).name() + " vs " + expected.name()));

    const QString target = path("profiled-out.jpg");
    // 400 x 300 fitted into 160 x 90 is 120 x 90; the pixel at 60, 45 read below is its centre.
    QVERIFY(saveAsJpeg(imageOf(fitPicture(*entry->m_file, QRect(0, 0, 160, 90), 0)), target, 95));
    const QImage written = readBack(target);
    QVERIFY(!written.colorSpace().isValid()); // untagged: read as sRGB everywhere
    QVERIFY2(isNear(written.pixelColor(60, 45), expected, 6),
             qPrintable(written.pixelColor(60, 45).name() + " vs " + expected.name()));
}

void TestImageOps::writesNoMetadata()
{
    const QString source = path("meta.jpg");
    QImage picture = quadrants(QSize(300, 200));
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    picture.setText("GPS", "47.1, 8.5");
    writeImage(source, picture, "jpeg");
    // The orientation is put into the finished file, so the source carries EXIF data besides its
    // colour profile and text.
    TestFiles::write(source, withExifOrientation(TestFiles::read(source), 3));
    PictureEntry *entry = load(source);
    QVERIFY(entry);

    QImage bitmap = imageOf(fitPicture(*entry->m_file, QRect(0, 0, 160, 90), 0));
    // Set on the decoded bitmap, so it tests the saving alone: the text cannot have been lost
    // while the source was read.
    bitmap.setText("Description", "secret");
    const QString target = path("meta-out.jpg");
    QVERIFY(saveAsJpeg(bitmap, target, 80));
    const QByteArray bytes = TestFiles::read(target);
    // Start of image, JFIF, then only tables and the frame: no APP1 (EXIF), APP2 (ICC) or
    // comment.
    for (int marker : headerMarkers(bytes))
        QVERIFY2(marker == 0xE0 || marker == 0xDB || marker == 0xC4 || marker == 0xC0
                         || marker == 0xDA,
                 qPrintable(QString::number(marker, 16)));
    // The marker check looks only at segment types; these searches go through all bytes of the
    // file.
    QVERIFY(!bytes.contains("Exif"));
    QVERIFY(!bytes.contains("47.1"));
    QVERIFY(!bytes.contains("secret"));
}

void TestImageOps::flattensAlphaAndConvertsDeepColour()
{
    const QString alpha = path("alpha.png");
    const QString deep = path("deep.png");
    writePng(alpha, QSize(200, 100), true);
    writePng16(deep, QSize(200, 100));
    for (const QString &file : {alpha, deep}) {
        PictureEntry *entry = load(file);
        QVERIFY(entry);
        // The suffix is appended to the whole source name, so the two sources get separate
        // outputs, alpha.png.jpg and deep.png.jpg.
        const QString target = file + ".jpg";
        QVERIFY(saveAsJpeg(imageOf(fitPicture(*entry->m_file, QRect(0, 0, 160, 90), 0)), target,
                           90));
        const QImage written = readBack(target);
        // Here the width binds: 200 x 100 shrinks by 0.8 to 160 x 80, below the box's height of
        // 90.
        QCOMPARE(written.size(), QSize(160, 80));
        QVERIFY(isNear(sample(written, Quadrant::TopLeft), quadrantColor(Quadrant::TopLeft)));
        const QColor right = sample(written, Quadrant::BottomRight);
        // Transparency shows white, as on a web page.
        QVERIFY2(isNear(right,
                        file == alpha ? QColor(Qt::white) : quadrantColor(Quadrant::BottomRight)),
                 qPrintable(right.name()));
    }
}

// Transparent pixels are mostly stored black; flattened onto black the logo would vanish.
void TestImageOps::blackLogoOnTransparentGroundStaysALogo()
{
    QImage logo(120, 80, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the drawing is complete before the logo
    // is written.
    QPainter(&logo).fillRect(40, 20, 40, 40, Qt::black);
    const QString source = path("logo.png");
    writeImage(source, logo, "png");
    PictureEntry *entry = load(source);
    QVERIFY(entry);
    const QString target = path("logo-out.jpg");
    // The box equals the logo's size, so nothing is scaled and the coordinates below are those of
    // the drawing: 5, 5 lies in the transparent ground and 60, 40 in the middle of the black
    // square.
    QVERIFY(saveAsJpeg(imageOf(fitPicture(*entry->m_file, QRect(0, 0, 120, 80), 0)), target, 95));
    const QImage written = readBack(target);
    QVERIFY2(isNear(written.pixelColor(5, 5), Qt::white, 8),
             qPrintable(written.pixelColor(5, 5).name()));
    QVERIFY(isNear(written.pixelColor(60, 40), Qt::black, 8));
}

void TestImageOps::qualityChangesFileSize()
{
    // Noise compresses badly, so a step in quality shows clearly in the file size, which a flat
    // picture might hide.
    QImage noise(300, 200, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in every run, and so comparable sizes.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    // Starting at 0 also demands that the file of quality 0 is not empty.
    qint64 previous = 0;
    for (quint32 quality : {0u, 10u, 50u, 90u, 100u}) {
        const QString target = path(QStringLiteral("q%1.jpg").arg(quality));
        QVERIFY(saveAsJpeg(noise, target, quality));
        const qint64 size = QFileInfo(target).size();
        QVERIFY2(size > previous, qPrintable(QStringLiteral("quality %1").arg(quality)));
        previous = size;
    }
    // A quality above 100 is accepted and treated as 100, down to the same bytes.
    QVERIFY(saveAsJpeg(noise, path("q250.jpg"), 250));
    QCOMPARE(TestFiles::read(path("q250.jpg")), TestFiles::read(path("q100.jpg")));
}

// Each subject lies wholly outside the centred square, which spans x 250 to 649 in the 900 x 400
// pictures and y 250 to 549 in the 300 x 800 one. Keep this when adding rows, as the test expects
// no subject pixel in the centred output.
void TestImageOps::subjectSquareHoldsTheSubject_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("subject"); // empty: nothing stands out
    QTest::newRow("landscape, subject at the left") << QSize(900, 400) << QRect(20, 120, 140, 160);
    QTest::newRow("landscape, subject at the right") << QSize(900, 400) << QRect(740, 40, 140, 160);
    QTest::newRow("portrait, subject at the bottom") << QSize(300, 800) << QRect(60, 650, 160, 130);
    QTest::newRow("nothing stands out: the centre") << QSize(900, 400) << QRect();
}

// A figure with detail and colour on a calm, softly shaded ground near one edge: the square
// cut where the subject lies holds it whole, the centred square does not.
void TestImageOps::subjectSquareHoldsTheSubject()
{
    QFETCH(QSize, size);
    QFETCH(QRect, subject);
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor(120, 140, 160));
    ground.setColorAt(1, QColor(135, 150, 165));
    painter.fillRect(picture.rect(), ground);
    // Tiles of 10 x 10 in alternating colours fill the subject exactly, since its sides are
    // multiples of 10. For the empty rectangle bottom() is -1, so the loop does not run and only
    // the shaded ground remains.
    for (int y = subject.top(); y < subject.bottom(); y += 10)
        for (int x = subject.left(); x < subject.right(); x += 10)
            painter.fillRect(x, y, 10, 10, (x + y) / 10 % 2 ? QColor(230, 40, 20) : Qt::yellow);
    painter.end();

    const QRect centred = squareSourceRect(size);
    const QRect square = subjectSquareRect(picture);
    // The square is as large as the picture allows: its side is the shorter side, and only its
    // position may vary.
    QCOMPARE(square.width(), qMin(size.width(), size.height()));
    QCOMPARE(square.height(), square.width());
    QVERIFY(picture.rect().contains(square));
    if (subject.isEmpty()) {
        QCOMPARE(square, centred);
        return;
    }
    QVERIFY2(square.contains(subject),
             qPrintable(QStringLiteral("square at %1, %2").arg(square.x()).arg(square.y())));
    // Guards the row itself: if the centred square held the subject too, a placement that ignores
    // the subject would pass.
    QVERIFY(!centred.contains(subject));
    // The output itself: the subject's red fills a good part of it, where the centred square
    // shows none.
    auto redPixels = [&](SquarePlacement placement) {
        const QImage output = makeSquareImage(picture, size, QRect(0, 0, 100, 100), placement);
        // Both tile colours count, (230, 40, 20) and yellow, as each has red above 200 and blue
        // below 90; the ground's red ends at 135. In the 900 x 400 pictures 4 source pixels make
        // one output pixel, so the subject of 140 x 160 covers about 35 x 40 = 1400 pixels, well
        // over the 500 asked for.
        int count = 0;
        for (int y = 0; y < output.height(); ++y)
            for (int x = 0; x < output.width(); ++x)
                count += QColor(output.pixel(x, y)).red() > 200
                        && QColor(output.pixel(x, y)).blue() < 90;
        return count;
    };
    QVERIFY(redPixels(SquarePlacement::Subject) > 500);
    QCOMPARE(redPixels(SquarePlacement::Centre), 0);
}

void TestImageOps::failedSaveLeavesNoFile()
{
    const QImage bitmap = quadrants(QSize(64, 48));
    const QString missing = path("missing-folder/out.jpg");
    const Outcome<void> missingSaved = saveAsJpeg(bitmap, missing, 80);
    QVERIFY(!missingSaved);
    QVERIFY(!missingSaved.reason().isEmpty());
    QVERIFY(!QFileInfo::exists(missing));
    // Saving must not create the missing folder either.
    QVERIFY(!QFileInfo::exists(path("missing-folder")));

    QDir().mkpath(path("full"));
    // Declared outside the block because the outcome that holds the reason ends with it.
    QString error;
    {
        FileSizeLimit full(100); // as a full disk after 100 bytes
        const Outcome<void> saved
                = saveAsJpeg(quadrants(QSize(640, 480)), path("full/out.jpg"), 80);
        QVERIFY(!saved);
        error = saved.reason();
    }
    QVERIFY(!error.isEmpty());
    // Hidden entries are listed as well, so a temporary file left beside the target would be
    // noticed, not just a partly written out.jpg.
    QCOMPARE(QDir(path("full")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());

    // A null image is refused without leaving an empty file under the target's name.
    QVERIFY(!saveAsJpeg(QImage(), path("null.jpg"), 80));
    QVERIFY(!QFileInfo::exists(path("null.jpg")));
}

void TestImageOps::refusesOutputsThatCannotBeMade()
{
    const QImage decoded = quadrants(QSize(400, 300));
    // A box without width, a source size without width and, with 0 percent, no box at all: none of
    // them yields a size, and the answer is a null image.
    QVERIFY(makeScaledImage(decoded, QSize(400, 300), QRect(0, 0, 0, 90), 0).isNull());
    QVERIFY(makeScaledImage(decoded, QSize(0, 300), QRect(0, 0, 160, 90), 0).isNull());
    QVERIFY(makeScaledImage(decoded, QSize(400, 300), QRect(), 0).isNull());
    // 400 x 300 at 10000 % would be 1.2 billion pixels: refused before any allocation.
    QVERIFY(makeScaledImage(decoded, QSize(400, 300), QRect(), 10000).isNull());
    QVERIFY(makeSquareImage(decoded, QSize(400, 300), QRect(0, 0, 0, 0)).isNull());
    QVERIFY(makeSquareImage(QImage(), QSize(400, 300), QRect(0, 0, 10, 10)).isNull());

    // A damaged file opens (its header is whole) but yields no bitmap, with the reason.
    const QByteArray whole = jpegBytes(QSize(400, 300));
    // Half of the bytes keeps the header but loses part of the picture data, so the failure comes
    // at decoding and not at loading.
    TestFiles::write(path("cut.jpg"), whole.left(whole.size() / 2));
    PictureEntry *entry = load(path("cut.jpg"));
    QVERIFY(entry);
    const Outcome<QImage> scaled = fitPicture(*entry->m_file, QRect(0, 0, 160, 90), 0);
    QVERIFY(imageOf(scaled).isNull());
    QVERIFY(!scaled.reason().isEmpty());
    QVERIFY(imageOf(squareOf(*entry->m_file, QRect(0, 0, 100, 100))).isNull());
}

// Eight jobs share one entry and decode its file at the same time, the odd ones to a fitted
// picture and the even ones to a square. Each job writes a file of its own.
void TestImageOps::makesOutputsOnSeveralThreadsAtOnce()
{
    writeJpeg(path("shared.jpg"), QSize(900, 1200), 6);
    PictureEntry *entry = load(path("shared.jpg"));
    QVERIFY(entry);
    QList<int> jobs {0, 1, 2, 3, 4, 5, 6, 7};
    // The mapped results keep the order of the jobs, so sizes.at(job) belongs to that job. The
    // call blocks until all are done, which keeps the captured references valid.
    const QList<QSize> sizes = QtConcurrent::blockingMapped(jobs, [&](int job) {
        const QString target = path(QStringLiteral("thread%1.jpg").arg(job));
        const QImage bitmap = job % 2 ? imageOf(fitPicture(*entry->m_file, QRect(0, 0, 160, 90), 0))
                                      : imageOf(squareOf(*entry->m_file, QRect(0, 0, 100, 100)));
        // A failure travels back as an invalid size and is reported by the comparison below,
        // because QVERIFY returns without a value and cannot be used in this lambda.
        return saveAsJpeg(bitmap, target, 80) ? readBack(target).size() : QSize();
    });
    for (int job : jobs)
        QCOMPARE(sizes.at(job), job % 2 ? QSize(67, 90) : QSize(100, 100));
}

// Runs without a GUI application, so no display is needed; QImage and a QPainter on it work
// without one. The moc output is included after it because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestImageOps)
#include "tst_imageops.moc"
