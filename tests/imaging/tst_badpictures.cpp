#include "BadPictures.h"
#include "ReferenceDecode.h"
#include "TestPictures.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace TestPictures;

Q_DECLARE_METATYPE(BadPictures::Entry)

namespace {

qint64 peakResidentKilobytes()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Every picture of the bad corpus is either read or reported, and either gives its
// thumbnail or cleanly none; the bomb is refused before anything of its size is allocated.
class TestBadPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bombIsRefusedAtLoadWithoutMemoryGrowing();
    void readsOrReportsEveryPicture_data();
    void readsOrReportsEveryPicture();
    void thumbnailsShowTheirPictureTrue_data();
    void thumbnailsShowTheirPictureTrue();
    void unusualFilesAreRefusedOrMatchTheReference_data();
    void unusualFilesAreRefusedOrMatchTheReference();

private:
    QTemporaryDir m_dir;
    QList<BadPictures::Entry> m_entries;
};

void TestBadPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_entries = BadPictures::write(m_dir.path());
}

void TestBadPictures::bombIsRefusedAtLoadWithoutMemoryGrowing()
{
    // First in this process, so that the peak is not already above what the bomb would take.
    const QString path = m_dir.filePath("bomb.png");
    const qint64 before = peakResidentKilobytes();
    const PictureOpening opening = PictureFile::open(path);
    QVERIFY(!opening.file);
    QCOMPARE(opening.status, PictureStatus::TooLarge);
    QCOMPARE(opening.reason, QString("Das Bild ist zu groß (100000 x 100000 Pixel)."));
    PictureEntry loaded;
    QVERIFY(!loaded.loadFromFile(path));
    QVERIFY(createThumbnail(loaded, QSize(96, 96)).isNull());
    // Whole, its pixels would need 40 GB; a few megabytes of growth show it was never decoded.
    const qint64 grownKilobytes = peakResidentKilobytes() - before;
    QVERIFY2(grownKilobytes < 32 * 1024, qPrintable(QString::number(grownKilobytes)));
}

void TestBadPictures::readsOrReportsEveryPicture_data()
{
    QTest::addColumn<BadPictures::Entry>("entry");
    for (const BadPictures::Entry &entry : std::as_const(m_entries))
        QTest::newRow(qPrintable(entry.what)) << entry;
}

void TestBadPictures::readsOrReportsEveryPicture()
{
    QFETCH(BadPictures::Entry, entry);
    const QString path = m_dir.filePath(entry.name);
    PictureEntry loaded;
    QCOMPARE(loaded.loadFromFile(path), entry.opens);
    QCOMPARE(loaded.hasImage(), entry.opens);
    if (entry.opens) {
        QCOMPARE(loaded.m_status, PictureStatus::Picture);
        QVERIFY(loaded.m_reason.isEmpty());
        QCOMPARE(loaded.size(), entry.size);
        QCOMPARE(loaded.m_path, path);
    } else {
        // Each refusal says what the file is and why. The text is named like a picture, so
        // it keeps its place in a list as a damaged one.
        const QMap<QString, std::pair<PictureStatus, QString>> refusals {
                {"bomb.png",
                 {PictureStatus::TooLarge, "Das Bild ist zu groß (100000 x 100000 Pixel)."}},
                {"empty.jpg", {PictureStatus::Damaged, "Die Datei ist leer."}},
                {"text.jpg", {PictureStatus::Damaged, "Kein Bildformat, das Pixwand liest."}},
                {"bitfields.bmp",
                 {PictureStatus::Damaged,
                  "Die BMP-Datei hat Farbkanäle mit mehr als 8 Bit, die Pixwand nicht lesen "
                  "kann."}},
                {"cut.bmp", {PictureStatus::Damaged, "Die BMP-Datei ist unvollständig."}}};
        QVERIFY(refusals.contains(entry.name));
        const auto &[status, reason] = refusals[entry.name];
        QCOMPARE(loaded.m_status, status);
        QCOMPARE(PictureEntry::cannotOpenText(path, loaded.m_reason),
                 "Kann Datei: " + path + " nicht öffnen !\n" + reason);
        QVERIFY(loaded.m_path.isEmpty());
    }
    const Outcome<QImage> decode
            = entry.opens ? loaded.m_file->decode(QSize()) : Outcome<QImage>(QImage());
    const QImage decoded = imageOf(decode);
    QCOMPARE(!decoded.isNull(), entry.decodes);
    if (entry.opens && !entry.decodes)
        QVERIFY(!decode.reason().isEmpty());
    if (!entry.damage.isEmpty())
        QVERIFY2(decode.reason().startsWith(entry.damage), qPrintable(decode.reason()));
    if (entry.decodes)
        QCOMPARE(decoded.size(), entry.size);
    const QImage thumbnail = createThumbnail(loaded, QSize(96, 96));
    QCOMPARE(!thumbnail.isNull(), entry.thumbnail);
    if (entry.thumbnail)
        QVERIFY(thumbnail.width() <= 96 && thumbnail.height() <= 96);
}

void TestBadPictures::thumbnailsShowTheirPictureTrue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("topRight");
    QTest::addColumn<QColor>("bottomLeft");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::newRow(qPrintable(QString("orientation %1").arg(orientation)))
                << QString("orient%1.jpg").arg(orientation) << quadrantColor(Quadrant::TopLeft)
                << quadrantColor(Quadrant::TopRight) << quadrantColor(Quadrant::BottomLeft);
    // CMYK read as RGB without its inversion would come out cyan.
    const QColor red(220, 30, 30);
    QTest::newRow("CMYK") << "cmyk.jpg" << red << red << red;
    // The transparent right half is flattened onto white in every JPEG output.
    QTest::newRow("16-bit with alpha") << "alpha16.png" << quadrantColor(Quadrant::TopLeft)
                                       << QColor(Qt::white) << quadrantColor(Quadrant::BottomLeft);
    for (const char *name : {"topdown.bmp", "planar16.tif"})
        QTest::newRow(name) << name << quadrantColor(Quadrant::TopLeft)
                            << quadrantColor(Quadrant::TopRight)
                            << quadrantColor(Quadrant::BottomLeft);
    QTest::newRow("GIF, first frame") << "animated.gif" << red << red << red;
}

void TestBadPictures::thumbnailsShowTheirPictureTrue()
{
    QFETCH(QString, name);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    QFETCH(QColor, bottomLeft);
    PictureEntry loaded;
    QVERIFY(loaded.loadFromFile(m_dir.filePath(name)));
    // A flattened JPEG, as every output is written, so alpha shows as the outputs show it.
    const QString jpeg = m_dir.filePath("out-" + name + ".jpg");
    QVERIFY(saveAsJpeg(createThumbnail(loaded, QSize(96, 96)), jpeg, 95));
    const QImage shown(jpeg);
    QVERIFY(!shown.isNull());
    QVERIFY2(isNear(sample(shown, Quadrant::TopLeft), topLeft, 40),
             qPrintable(sample(shown, Quadrant::TopLeft).name()));
    QVERIFY2(isNear(sample(shown, Quadrant::TopRight), topRight, 40),
             qPrintable(sample(shown, Quadrant::TopRight).name()));
    QVERIFY2(isNear(sample(shown, Quadrant::BottomLeft), bottomLeft, 40),
             qPrintable(sample(shown, Quadrant::BottomLeft).name()));
}

void TestBadPictures::unusualFilesAreRefusedOrMatchTheReference_data()
{
    QTest::addColumn<BadPictures::Entry>("entry");
    for (const BadPictures::Entry &entry : std::as_const(m_entries))
        if (entry.judgedByReference)
            QTest::newRow(qPrintable(entry.what)) << entry;
}

// Black or noise passed off as the picture is the one wrong answer: what ImageMagick
// decodes we decode the same or refuse, what it refuses we refuse.
void TestBadPictures::unusualFilesAreRefusedOrMatchTheReference()
{
    QFETCH(BadPictures::Entry, entry);
    if (ReferenceDecode::program().isEmpty())
        QSKIP("ImageMagick is not installed (imagemagick)");
    const QString path = m_dir.filePath(entry.name);
    const QImage reference = ReferenceDecode::decode(path);
    const auto picture = PictureFile::open(path).file;
    const QImage ours = picture ? imageOf(picture->decode()) : QImage();
    QCOMPARE(!ours.isNull(), entry.decodes);
    if (ours.isNull())
        return;
    QVERIFY2(!reference.isNull(), "we decode what ImageMagick refuses");
    QCOMPARE(ours.size(), reference.size());
    for (int y = 0; y < ours.height(); y += 3)
        for (int x = 0; x < ours.width(); x += 3)
            QVERIFY2(isNear(ours.pixelColor(x, y), reference.pixelColor(x, y), 4),
                     qPrintable(QString("at %1, %2: %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(ours.pixelColor(x, y).name(),
                                             reference.pixelColor(x, y).name())));
}

QTEST_GUILESS_MAIN(TestBadPictures)
#include "tst_badpictures.moc"
