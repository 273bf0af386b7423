#include "HeifFixtures.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestPictures;

// HEIC and AVIF through libheif: read at their upright size, decoded upright and in sRGB,
// refused when damaged. The fixtures are made here, so every row skips where the encoders
// are missing.
class TestHeif : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesUprightWithEveryTransform_data();
    void decodesUprightWithEveryTransform();
    void convertsColourProfilesToSRgb_data();
    void convertsColourProfilesToSRgb();
    void convertsTableBasedProfileToSRgb_data();
    void convertsTableBasedProfileToSRgb();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

void addSuffixRows(const std::function<void(const QString &suffix)> &addRows)
{
    for (const QString suffix : {"heic", "avif"})
        addRows(suffix);
}

} // namespace

void TestHeif::decodesUprightWithEveryTransform_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("orientation");
    addSuffixRows([](const QString &suffix) {
        QTest::addRow("%s heif-enc", qPrintable(suffix)) << suffix << 0;
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("%s orientation %d", qPrintable(suffix), orientation)
                    << suffix << orientation;
    });
}

// The size from the header is the upright one, so every output's geometry is right before a
// pixel is decoded; the pixels come out the same way up.
void TestHeif::decodesUprightWithEveryTransform()
{
    QFETCH(QString, suffix);
    QFETCH(int, orientation);
    const QString reason = HeifFixtures::missingEncoder(suffix);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QSize upright(96, 64);
    const QString file = path(QStringLiteral("o%1.%2").arg(orientation).arg(suffix));
    QString error;
    QVERIFY2(orientation == 0 ? HeifFixtures::encode(quadrants(upright), file, {}, &error)
                              : HeifFixtures::encodeWithLibheif(quadrants(upright), file,
                                                                {orientation}, &error),
             qPrintable(error));

    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    QCOMPARE(picture->format(), suffix.toLatin1());
    QCOMPARE(picture->size(), upright);
    QCOMPARE(picture->decodedSizeFor(QSize(12, 8)), upright);
    for (QSize minimum : {QSize(), QSize(12, 8)}) {
        const Outcome<QImage> decoded = picture->decode(minimum);
        const QImage image = imageOf(decoded);
        QVERIFY2(!image.isNull(), qPrintable(decoded.reason()));
        QCOMPARE(image.size(), upright);
        for (Quadrant q : kQuadrants)
            QVERIFY2(isNear(sample(image, q), quadrantColor(q), 40),
                     qPrintable(QStringLiteral("quadrant %1 is %2")
                                        .arg(int(q))
                                        .arg(sample(image, q).name())));
    }
    // The canvas's own call, on a thread of its pool: the same decode, fitted into a cell.
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(file));
    const QImage thumbnail = createThumbnail(entry, QSize(48, 48));
    QCOMPARE(thumbnail.size(), QSize(48, 32));
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(thumbnail, q), quadrantColor(q), 40));
}

void TestHeif::convertsColourProfilesToSRgb_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QColorSpace>("source");
    QTest::addColumn<int>("nclxPrimaries");
    const QColorSpace p3(QColorSpace::DisplayP3);
    addSuffixRows([&](const QString &suffix) {
        const QByteArray name = suffix.toLatin1();
        const char *s = name.constData();
        QTest::addRow("%s ICC Display P3", s) << suffix << p3 << 0;
        QTest::addRow("%s ICC Adobe RGB", s) << suffix << QColorSpace(QColorSpace::AdobeRgb) << 0;
    });
    // The colours of an untagged picture, declared by the nclx box alone; libheif 1.15 writes
    // that box for AVIF only.
    QTest::addRow("avif nclx Display P3") << "avif" << p3 << 12;
    QTest::addRow("avif nclx BT.709") << "avif" << QColorSpace(QColorSpace::SRgb) << 1;
}

// The outputs are sRGB: a colour stored in a wider space comes out as that colour converted,
// which differs clearly from the stored numbers.
void TestHeif::convertsColourProfilesToSRgb()
{
    QFETCH(QString, suffix);
    QFETCH(QColorSpace, source);
    QFETCH(int, nclxPrimaries);
    const QString reason = HeifFixtures::missingEncoder(suffix);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QColor stored(40, 200, 60);
    const QString file = path("colour." + suffix);
    QString error;
    QVERIFY2(nclxPrimaries == 0
                     ? HeifFixtures::encode(flat(QSize(64, 64), stored, source), file, {}, &error)
                     : HeifFixtures::encodeWithLibheif(flat(QSize(64, 64), stored, QColorSpace()),
                                                       file, {1, nclxPrimaries}, &error),
             qPrintable(error));
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(file));
    const Outcome<QImage> scaled = fitPicture(*entry.m_file, QRect(0, 0, 32, 32), 0);
    const QImage bitmap = imageOf(scaled);
    QVERIFY2(!bitmap.isNull(), qPrintable(scaled.reason()));

    const QColor expected = source.transformationToColorSpace(QColorSpace::SRgb).map(stored);
    const QColor got = bitmap.pixelColor(16, 16);
    QVERIFY2(isNear(got, expected, 6),
             qPrintable(got.name() + " instead of " + expected.name() + " from " + stored.name()));
    if (source != QColorSpace(QColorSpace::SRgb))
        QVERIFY(!isNear(expected, stored, 12)); // the row can tell a missed conversion
}

void TestHeif::convertsTableBasedProfileToSRgb_data()
{
    QTest::addColumn<QString>("suffix");
    addSuffixRows([](const QString &suffix) { QTest::addRow("%s", qPrintable(suffix)) << suffix; });
}

// A table-based profile, which Qt cannot read, is applied as a JPEG's is: the swapping
// profile makes the stored red and blue change places. Taken as sRGB, they would stay.
void TestHeif::convertsTableBasedProfileToSRgb()
{
    QFETCH(QString, suffix);
    const QString reason = HeifFixtures::missingEncoder(suffix);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QColor stored(40, 200, 120);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(flat(QSize(64, 64), stored, QColorSpace()).save(&buffer, "png"));
    const QString source = path("lut-" + suffix + ".png");
    TestFiles::write(source, withIccProfile(png, swappingLutProfile()));
    const QString file = path("lut." + suffix);
    QString error;
    QVERIFY2(HeifFixtures::encodeFile(source, file, {}, &error), qPrintable(error));

    PictureEntry entry;
    QVERIFY(entry.loadFromFile(file));
    const Outcome<QImage> scaled = fitPicture(*entry.m_file, QRect(0, 0, 32, 32), 0);
    const QImage bitmap = imageOf(scaled);
    QVERIFY2(!bitmap.isNull(), qPrintable(scaled.reason()));
    const QColor got = bitmap.pixelColor(16, 16);
    const QColor swapped(stored.blue(), stored.green(), stored.red());
    QVERIFY2(isNear(got, swapped, 8), qPrintable(got.name() + " instead of " + swapped.name()));
}

void TestHeif::refusesDamagedFiles_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("damage");
    addSuffixRows([](const QString &suffix) {
        for (const char *damage : {"cut at 60 %", "coded data cut off", "garbage after ftyp"})
            QTest::addRow("%s %s", qPrintable(suffix), damage) << suffix << QString(damage);
    });
}

// A damaged HEIF fails as any damaged picture does: refused at its header, or at its decode
// with a reason, never a picture with grey or missing parts.
void TestHeif::refusesDamagedFiles()
{
    QFETCH(QString, suffix);
    QFETCH(QString, damage);
    const QString reason = HeifFixtures::missingEncoder(suffix);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QString whole = path("whole." + suffix);
    QString error;
    QImage noise(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 3 % 256));
    QVERIFY2(HeifFixtures::encode(noise, whole, {}, &error), qPrintable(error));
    QByteArray bytes = TestFiles::read(whole);
    if (damage.startsWith("cut"))
        bytes = bytes.left(bytes.size() * 6 / 10);
    else if (damage.startsWith("coded"))
        bytes = bytes.left(bytes.lastIndexOf("mdat") + 12);
    else
        bytes = bytes.left(32) + QByteArray(2000, '\x5a');
    const QString file = path("damaged." + suffix);
    TestFiles::write(file, bytes);

    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    if (!picture) {
        QCOMPARE(opening.status, PictureStatus::Damaged);
        QVERIFY(!opening.reason.isEmpty());
        return;
    }
    const Outcome<QImage> decoded = picture->decode(QSize());
    QVERIFY(imageOf(decoded).isNull());
    QVERIFY(!decoded.reason().isEmpty());
}

QTEST_GUILESS_MAIN(TestHeif)
#include "tst_heif.moc"
