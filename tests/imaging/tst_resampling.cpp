#include "imaging/Resampling.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// Mean squared error over the colour channels, as PSNR in dB.
double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[3] = {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                              qBlue(p[col]) - qBlue(q[col])};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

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

} // namespace

class TestResampling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsFlatColourToTheEdges_data();
    void keepsFlatColourToTheEdges();
    void keepsDetailAnAreaAverageLoses();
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

QTEST_GUILESS_MAIN(TestResampling)
#include "tst_resampling.moc"
