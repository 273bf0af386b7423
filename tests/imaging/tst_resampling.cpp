#include "ImageDifference.h"
#include "TestPictures.h"
#include "imaging/Resampling.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A pattern of smooth waves, band-limited well below the Nyquist frequency of the smaller
// size: rendered at two sizes it is the same picture, so the small rendering is what a
// perfect downscale of the big one would give.
QImage waves(QSize size, double periodAcross)
{
    QImage image(size, QImage::Format_RGB32);
    const double scale = double(size.width()) / periodAcross;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = (x + 0.5) / scale * 2 * M_PI;
            const double v = (y + 0.5) / scale * 2 * M_PI;
            const int r = int(std::lround(128 + 100 * std::sin(u)));
            const int g = int(std::lround(128 + 100 * std::sin(v * 0.7)));
            const int b = int(std::lround(128 + 100 * std::sin(u * 0.5 + v * 0.5)));
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// Deterministic noise in every channel, the hardest case for a filter's arithmetic: every tap
// counts.
QImage noise(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(state >> 24, (state >> 16) & 255, (state >> 8) & 255);
        }
    }
    return image.convertToFormat(format);
}

double lanczos3(double x)
{
    auto sinc = [](double v) { return v == 0 ? 1.0 : std::sin(M_PI * v) / (M_PI * v); };
    return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0;
}

// The filter written out in doubles, straight from its definition: the weights of the taps
// inside inSize, renormalised, for output index out, when the output spans span input pixels
// from start.
std::vector<std::pair<int, double>> referenceTaps(double start, double span, int inSize,
                                                  int outSize, int out)
{
    const double scale = span / outSize;
    const double widen = std::max(1.0, scale);
    const double centre = start + (out + 0.5) * scale - 0.5;
    std::vector<std::pair<int, double>> taps;
    double sum = 0;
    for (int i = int(std::ceil(centre - 3 * widen)); i <= int(std::floor(centre + 3 * widen));
         ++i) {
        if (i < 0 || i >= inSize)
            continue;
        taps.emplace_back(i, lanczos3((i - centre) / widen));
        sum += taps.back().second;
    }
    for (auto &tap : taps)
        tap.second /= sum;
    return taps;
}

// What resampleLanczos should give: the filter in doubles, each channel rounded at the end.
QImage referenceLanczos(const QImage &source, const QRectF &exact, const QSize size)
{
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    const QRect area = exact.toAlignedRect();
    const double startX = exact.x() - area.x(), startY = exact.y() - area.y();
    std::vector<double> across(size_t(size.width()) * area.height() * 3);
    for (int x = 0; x < size.width(); ++x) {
        for (const auto &[i, weight] :
             referenceTaps(startX, exact.width(), area.width(), size.width(), x)) {
            for (int y = 0; y < area.height(); ++y) {
                const QRgb pixel = pixels.pixel(area.x() + i, area.y() + y);
                double *sum = &across[(size_t(y) * size.width() + x) * 3];
                sum[0] += weight * qRed(pixel);
                sum[1] += weight * qGreen(pixel);
                sum[2] += weight * qBlue(pixel);
            }
        }
    }
    QImage reference(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto taps = referenceTaps(startY, exact.height(), area.height(), size.height(), y);
        for (int x = 0; x < size.width(); ++x) {
            double sum[3] = {};
            for (const auto &[i, weight] : taps)
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * across[(size_t(i) * size.width() + x) * 3 + c];
            int expected[3];
            for (int c = 0; c < 3; ++c)
                expected[c] = int(std::lround(std::clamp(sum[c], 0.0, 255.0)));
            reference.setPixel(x, y, qRgb(expected[0], expected[1], expected[2]));
        }
    }
    return reference;
}

} // namespace

class TestResampling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsFlatColourToTheEdges_data();
    void keepsFlatColourToTheEdges();
    void keepsDetailAnAreaAverageLoses();
    void staysWithinTwoLevelsOfTheExactFilter_data();
    void staysWithinTwoLevelsOfTheExactFilter();
};

void TestResampling::keepsFlatColourToTheEdges_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("cropped"); // the area is the right half; the left half is black

    QTest::newRow("colour down") << int(QImage::Format_RGB32) << QSize(37, 23) << false;
    QTest::newRow("colour up") << int(QImage::Format_RGB32) << QSize(901, 611) << false;
    QTest::newRow("grey stays grey") << int(QImage::Format_Grayscale8) << QSize(50, 50) << false;
    QTest::newRow("alpha, premultiplied") << int(QImage::Format_ARGB32) << QSize(120, 90) << false;
    QTest::newRow("a crop reads nothing beside it")
            << int(QImage::Format_RGB32) << QSize(33, 71) << true;
    QTest::newRow("three-byte pixels") << int(QImage::Format_RGB888) << QSize(64, 48) << false;
}

// Weights that do not add up to one, or taps beyond the area, show up as a frame or a
// gradient on a flat picture.
void TestResampling::keepsFlatColourToTheEdges()
{
    QFETCH(int, format);
    QFETCH(QSize, target);
    QFETCH(bool, cropped);
    const QColor colour = format == QImage::Format_Grayscale8 ? QColor(90, 90, 90)
            : format == QImage::Format_ARGB32                 ? QColor(200, 40, 10, 128)
                                                              : QColor(200, 40, 10);
    QImage source(400, 300, QImage::Format(format));
    source.fill(colour);
    QRect area = source.rect();
    if (cropped) {
        area = QRect(200, 0, 200, 300);
        QPainter(&source).fillRect(QRect(0, 0, 200, 300), Qt::black);
    }
    const QImage scaled = resampleLanczos(source, area, target);
    QCOMPARE(scaled.size(), target);
    QCOMPARE(scaled.format() == QImage::Format_Grayscale8, format == QImage::Format_Grayscale8);
    const QRgb expected
            = QImage(source.copy(area.x(), 0, 1, 1)).convertToFormat(scaled.format()).pixel(0, 0);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            QCOMPARE(scaled.pixel(x, y), expected);
}

// The reason for the filter: fine detail that Qt's area average softens comes through.
void TestResampling::keepsDetailAnAreaAverageLoses()
{
    const QImage big = waves(QSize(1200, 900), 40);
    const QImage reference = waves(QSize(400, 300), 40);
    const QImage lanczos = resampleLanczos(big, big.rect(), reference.size());
    const QImage average
            = big.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = psnr(lanczos, reference);
    const double soft = psnr(average, reference);
    QVERIFY2(sharp > 40 && sharp > soft + 3,
             qPrintable(QStringLiteral("Lanczos %1 dB, area average %2 dB").arg(sharp).arg(soft)));
}

void TestResampling::staysWithinTwoLevelsOfTheExactFilter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QSize>("target");

    const QSize photo(400, 300);
    QTest::newRow("down by 5/3") << int(QImage::Format_RGB32) << photo << QRectF(0, 0, 400, 300)
                                 << QSize(240, 180);
    QTest::newRow("down by 25, odd sizes")
            << int(QImage::Format_RGB32) << photo << QRectF(0, 0, 400, 300) << QSize(17, 13);
    QTest::newRow("up") << int(QImage::Format_RGB32) << QSize(61, 47) << QRectF(0, 0, 61, 47)
                        << QSize(203, 99);
    QTest::newRow("crop off the middle")
            << int(QImage::Format_RGB32) << photo << QRectF(53, 21, 211, 250) << QSize(71, 83);
    QTest::newRow("narrower than the taps")
            << int(QImage::Format_RGB32) << QSize(5, 40) << QRectF(0, 0, 5, 40) << QSize(3, 9);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8) << photo << QRectF(0, 0, 400, 300)
                          << QSize(133, 101);
    // A square of a picture decoded at an eighth falls between whole pixels.
    QTest::newRow("an area between pixels")
            << int(QImage::Format_RGB32) << QSize(180, 120) << QRectF(30.25, 0.5, 119.25, 119.25)
            << QSize(100, 100);
    QTest::newRow("three-byte pixels")
            << int(QImage::Format_RGB888) << photo << QRectF(0, 0, 400, 300) << QSize(150, 77);
}

// Fixed-point weights and 8-bit rows between the passes may round differently from exact
// arithmetic, but by no more than a level or two; a wrong tap, weight or lane is off by far
// more on noise.
void TestResampling::staysWithinTwoLevelsOfTheExactFilter()
{
    QFETCH(int, format);
    QFETCH(QSize, sourceSize);
    QFETCH(QRectF, area);
    QFETCH(QSize, target);
    const QImage source = noise(sourceSize, QImage::Format(format));
    QCOMPARE_LE(TestPictures::largestDifference(resampleLanczos(source, area, target),
                                                referenceLanczos(source, area, target)),
                2);
}

QTEST_GUILESS_MAIN(TestResampling)
#include "tst_resampling.moc"
