#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QColorSpace>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

namespace {

// A photo-like bitmap: gradients, edges and noise, so that the coded data is not trivial
// and the tables made for it differ from the standard's.
QImage photoLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 40, 120));
    gradient.setColorAt(1, QColor(250, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::darkGreen, 5));
    painter.drawEllipse(image.rect().adjusted(20, 20, -20, -20));
    painter.end();
    QRandomGenerator random(15);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(24u)) - 12;
            line[x] = qRgb(qBound(0, qRed(line[x]) + n, 255), qBound(0, qGreen(line[x]) + n, 255),
                           qBound(0, qBlue(line[x]) - n, 255));
        }
    }
    return image;
}

QByteArray ppmOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray ppm
            = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    for (int y = 0; y < rgb.height(); ++y)
        ppm.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    return ppm;
}

// Every segment but the JFIF header, in order: Qt writes the bitmap's resolution there,
// cjpeg a plain aspect ratio; neither touches a pixel.
QList<QPair<int, QByteArray>> codingSegments(const JpegParts &parts)
{
    QList<QPair<int, QByteArray>> segments;
    for (const auto &segment : parts.segments) {
        if (segment.first != 0xE0)
            segments.append(segment);
    }
    return segments;
}

// Every colour under every alpha, premultiplied: column x holds colour x where the row's
// alpha allows it (the rest of the row its alpha), in red, and other mixes in green and blue.
QImage everyColourUnderEveryAlpha()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(alpha));
        for (int x = 0; x < 256; ++x) {
            const int red = qMin(x, alpha);
            line[x] = qRgba(red, alpha - red, x * 7 % (alpha + 1), alpha);
        }
    }
    return image;
}

} // namespace

// How the JPEG outputs are coded: Huffman tables made for each picture, as `cjpeg -optimize`
// makes them, in one baseline scan or, as an option, in progressive scans.
class TestJpegCoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesBaselineOrProgressiveWithOptimizedTables_data();
    void writesBaselineOrProgressiveWithOptimizedTables();
    void matchesCjpegOptimizeOnTheSamePixels_data();
    void matchesCjpegOptimizeOnTheSamePixels();
    void encodesInPlaceAsOnAWhiteCopy_data();
    void encodesInPlaceAsOnAWhiteCopy();

private:
    QTemporaryDir m_dir;
};

void TestJpegCoding::writesBaselineOrProgressiveWithOptimizedTables_data()
{
    QTest::addColumn<int>("quality");
    for (int quality : {50, 80, 90})
        QTest::addRow("quality %d", quality) << quality;
}

// Progressive coding rearranges the same quantized coefficients, so both decode to the very
// same pixels; only the frame type (SOF2 instead of SOF0) and the scans differ.
void TestJpegCoding::writesBaselineOrProgressiveWithOptimizedTables()
{
    QFETCH(int, quality);
    const QImage bitmap = photoLike(QSize(400, 300));
    const Outcome<QByteArray> baselineCoded = encodeJpeg(bitmap, quality);
    QVERIFY2(baselineCoded, qPrintable(baselineCoded.reason()));
    const Outcome<QByteArray> progressiveCoded
            = encodeJpeg(bitmap, quality, JpegCoding::Progressive);
    QVERIFY2(progressiveCoded, qPrintable(progressiveCoded.reason()));
    const QByteArray &baseline = *baselineCoded;
    const QByteArray &progressive = *progressiveCoded;

    QCOMPARE(jpegFrameMarker(baseline), 0xC0);
    QCOMPARE(jpegFrameMarker(progressive), 0xC2);
    QVERIFY(!hasStandardHuffmanTable(baseline));
    QVERIFY(!hasStandardHuffmanTable(progressive));
    const QImage fromBaseline = QImage::fromData(baseline, "jpeg");
    const QImage fromProgressive = QImage::fromData(progressive, "jpeg");
    QCOMPARE(fromBaseline.size(), bitmap.size());
    QVERIFY(fromBaseline == fromProgressive);
}

void TestJpegCoding::matchesCjpegOptimizeOnTheSamePixels_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<quint32>("percent");
    // The defaults of the kinds: big, medium, small and square (a box of 0 x 0 here).
    QTest::newRow("GROSS 50") << 50 << QSize(3000, 1500) << 60u;
    QTest::newRow("MITTEL 90") << 90 << QSize(1500, 480) << 0u;
    QTest::newRow("KLEIN 80") << 80 << QSize(160, 90) << 0u;
    QTest::newRow("QUAD 85") << 85 << QSize() << 0u;
}

// The outputs are as small as libjpeg's own optimizing encoder makes them from the same
// pixels. Equal means: the same frame, quantization and Huffman tables and byte for byte the
// same entropy-coded data; only the JFIF header may differ (resolution fields). Without
// optimized tables (or with other quantization or subsampling) the tables and the scan data
// differ, the scans about 13 % longer.
void TestJpegCoding::matchesCjpegOptimizeOnTheSamePixels()
{
    QFETCH(int, quality);
    QFETCH(QSize, box);
    QFETCH(quint32, percent);
    const QString cjpeg = QStandardPaths::findExecutable("cjpeg");
    if (cjpeg.isEmpty())
        QSKIP("cjpeg is not installed (libjpeg-turbo-progs)");
    // The bitmap as a run makes it: a photo decoded and scaled to the output's size.
    const QString photo = m_dir.filePath("photo.jpg");
    if (!QFile::exists(photo))
        QVERIFY(photoLike(QSize(2000, 1500)).save(photo, "jpeg", 95));
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(photo));
    const QImage bitmap
            = imageOf(box.isValid() ? fitPicture(*entry.m_file, QRect(QPoint(0, 0), box), percent)
                                    : squareOf(*entry.m_file, QRect(0, 0, 100, 100)));
    QVERIFY(!bitmap.isNull());
    const Outcome<QByteArray> coded = encodeJpeg(bitmap, quality);
    QVERIFY(coded);
    const QByteArray &ours = *coded;

    const QString ppm = m_dir.filePath("same-pixels.ppm");
    TestFiles::write(ppm, ppmOf(bitmap));
    QProcess process;
    process.start(cjpeg, {"-optimize", "-quality", QString::number(quality), ppm});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray theirs = process.readAllStandardOutput();

    const JpegParts ourParts = jpegParts(ours);
    const JpegParts theirParts = jpegParts(theirs);
    QVERIFY(!ourParts.scanData.isEmpty());
    QCOMPARE(codingSegments(ourParts), codingSegments(theirParts));
    QCOMPARE(ourParts.scanData.size(), theirParts.scanData.size());
    QVERIFY(ourParts.scanData == theirParts.scanData);
}

void TestJpegCoding::encodesInPlaceAsOnAWhiteCopy_data()
{
    QTest::addColumn<QImage>("bitmap");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("every colour under every alpha") << everyColourUnderEveryAlpha() << false;
    QImage edged = photoLike(QSize(300, 200)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&edged);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QRadialGradient fade(150, 100, 120);
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(edged.rect(), fade);
    painter.end();
    QTest::newRow("photo fading out, progressive") << edged << true;
    QTest::newRow("not premultiplied")
            << everyColourUnderEveryAlpha().convertToFormat(QImage::Format_ARGB32) << false;
    // Colours above their alpha, which white cannot be added to without a carry.
    QImage overflowing = everyColourUnderEveryAlpha();
    overflowing.setPixel(3, 10, qRgba(200, 0, 0, 10));
    QTest::newRow("colour above its alpha") << overflowing << false;
    QImage wide = everyColourUnderEveryAlpha();
    wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QTest::newRow("another colour space") << wide << false;
}

// Put on white in its own pixels, a bitmap gives the very bytes of its white copy, and its
// pixels come back as they were.
void TestJpegCoding::encodesInPlaceAsOnAWhiteCopy()
{
    QFETCH(QImage, bitmap);
    QFETCH(bool, progressive);
    const JpegCoding coding = progressive ? JpegCoding::Progressive : JpegCoding::Baseline;
    const Outcome<QByteArray> onCopy = encodeJpeg(bitmap, 90, coding);
    QVERIFY2(onCopy, qPrintable(onCopy.reason()));
    QImage alone = bitmap.copy(); // held by no other image
    QVERIFY(alone.isDetached());
    const Outcome<QByteArray> inPlace = encodeJpegInPlace(alone, 90, coding);
    QVERIFY2(inPlace, qPrintable(inPlace.reason()));
    QVERIFY(*inPlace == *onCopy);
    QCOMPARE(alone, bitmap);
    QCOMPARE(alone.format(), bitmap.format());
    QCOMPARE(alone.colorSpace(), bitmap.colorSpace());
}

QTEST_GUILESS_MAIN(TestJpegCoding)
#include "tst_jpegcoding.moc"
