#include "HeifFixtures.h"
#include "PreviewFixtures.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/EmbeddedPreview.h"
#include "imaging/PictureFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

// The previews that files carry: turned upright like the photo, and refused when their
// proportions are not the photo's. The fixtures are red photos whose previews show the four
// quadrants, so a preview cannot be mistaken for the photo and a wrong turn shows.
class TestEmbeddedPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsJpegPreviewUpright_data();
    void readsJpegPreviewUpright();
    void refusesPreviewWithOtherProportions_data();
    void refusesPreviewWithOtherProportions();
    void readsHeifThumbnail();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

QByteArray redJpeg(QSize stored)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A red photo of uprightSize whose EXIF thumbnail is quadrants(previewUpright), both stored
// turned for the orientation as a camera stores them.
void writePhoto(const QString &file, QSize uprightSize, QSize previewUpright, int orientation)
{
    const bool swaps = orientation >= 5;
    const QSize stored = swaps ? uprightSize.transposed() : uprightSize;
    const QByteArray bytes = PreviewFixtures::withExifPreview(
            redJpeg(stored), storedFor(quadrants(previewUpright), orientation), orientation);
    QVERIFY(!bytes.isEmpty());
    TestFiles::write(file, bytes);
}

void verifyQuadrants(const QImage &image)
{
    for (Quadrant q : kQuadrants)
        QVERIFY2(isNear(sample(image, q), quadrantColor(q), 40),
                 qPrintable(QStringLiteral("quadrant %1 is %2")
                                    .arg(int(q))
                                    .arg(sample(image, q).name())));
}

} // namespace

void TestEmbeddedPreview::readsJpegPreviewUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

void TestEmbeddedPreview::readsJpegPreviewUpright()
{
    QFETCH(int, orientation);
    const QString file = path(QStringLiteral("o%1.jpg").arg(orientation));
    const QSize upright = orientation >= 5 ? QSize(300, 400) : QSize(400, 300);
    writePhoto(file, upright, upright / 2.5, orientation);
    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    QCOMPARE(picture->size(), upright);

    const QImage preview = EmbeddedPreview::read(*picture, QSize(96, 96));
    QCOMPARE(preview.size(), upright / 2.5);
    verifyQuadrants(preview);
}

void TestEmbeddedPreview::refusesPreviewWithOtherProportions_data()
{
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<bool>("shown");
    // A 3:2 photo with the 160 x 120 thumbnail most cameras write: letterboxed.
    QTest::addRow("3:2 photo, 4:3 preview") << QSize(600, 400) << QSize(160, 120) << false;
    QTest::addRow("4:3 photo, 16:9 preview") << QSize(400, 300) << QSize(160, 90) << false;
    QTest::addRow("portrait photo, landscape preview")
            << QSize(300, 400) << QSize(160, 120) << false;
    // Rounding to whole pixels: 6000 x 4000 gives a thumbnail of 160 x 107.
    QTest::addRow("3:2 photo, rounded preview") << QSize(600, 400) << QSize(160, 107) << true;
}

void TestEmbeddedPreview::refusesPreviewWithOtherProportions()
{
    QFETCH(QSize, upright);
    QFETCH(QSize, preview);
    QFETCH(bool, shown);
    const QString file = path(QStringLiteral("p%1.jpg").arg(QTest::currentDataTag()));
    writePhoto(file, upright, preview, 1);
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    QCOMPARE(!EmbeddedPreview::read(*picture, QSize(96, 96)).isNull(), shown);
}

// heif-enc writes a thumbnail item of the picture with --thumb; libheif decodes it upright.
void TestEmbeddedPreview::readsHeifThumbnail()
{
    const QString reason = HeifFixtures::missingEncoder(QStringLiteral("heic"));
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QString file = path(QStringLiteral("thumb.heic"));
    QString error;
    QVERIFY2(HeifFixtures::encode(quadrants(QSize(480, 320)), file, {"--thumb", "120"}, &error),
             qPrintable(error));
    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    const QImage preview = EmbeddedPreview::read(*picture, QSize(96, 96));
    QCOMPARE(preview.size(), QSize(120, 80));
    verifyQuadrants(preview);

    // Without a thumbnail item there is no preview.
    QVERIFY(HeifFixtures::encode(quadrants(QSize(480, 320)), path("plain.heic"), {}, &error));
    QVERIFY(EmbeddedPreview::read(*PictureFile::open(path("plain.heic")).file, QSize(96, 96))
                    .isNull());
}

QTEST_MAIN(TestEmbeddedPreview)
#include "tst_embeddedpreview.moc"
