#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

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

QTEST_GUILESS_MAIN(TestJpegCoding)
#include "tst_jpegcoding.moc"
