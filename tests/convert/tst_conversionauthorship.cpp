#include "ConversionTestKit.h"
#include "MetadataFixtures.h"
#include "PreviewFixtures.h"
#include "TestPictures.h"

#include <QTemporaryDir>

using namespace ConversionTestKit;
using MetadataFixtures::Tags;

namespace {

const QString kArtist = QStringLiteral("Anna Berger");
const QString kCopyright = QStringLiteral("© 2026 Anna Berger, alle Rechte vorbehalten");
const QString kTaken = QStringLiteral("2026:12:14 10:30:00");

} // namespace

// URHEBER: which of a photo's metadata its web outputs carry, and that the copy stays as it is.
class TestConversionAuthorship : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputsCarryOnlyAuthorRightsAndTime_data();
    void outputsCarryOnlyAuthorRightsAndTime();
};

void TestConversionAuthorship::outputsCarryOnlyAuthorRightsAndTime_data()
{
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<bool>("keep"); // URHEBER
    QTest::addColumn<QStringList>("expected"); // "key=value", what each JPEG output carries

    const Tags exif = {{"Exif.Image.Artist", kArtist},
                       {"Exif.Image.Copyright", kCopyright},
                       {"Exif.Photo.DateTimeOriginal", kTaken}};
    // The EXIF fields win over the other two, which programs may have left stale.
    const Tags camera = exif + MetadataFixtures::cameraTags()
            + Tags {{"Iptc.Application2.Byline", "Agentur"}, {"Xmp.dc.creator", "Studio"}};
    const QStringList all = {"Exif.Image.Artist=" + kArtist, "Exif.Image.Copyright=" + kCopyright,
                             "Exif.Photo.DateTimeOriginal=" + kTaken};
    QTest::newRow("camera photo") << camera << true << all;
    QTest::newRow("camera photo, key off") << camera << false << QStringList();
    QTest::newRow("IPTC by-line and copyright notice")
            << Tags {{"Iptc.Application2.Byline", "Bernd Krause"},
                     {"Iptc.Application2.Copyright", "Krause Bild"},
                     {"Exif.Photo.DateTimeOriginal", kTaken}}
            << true
            << QStringList {"Exif.Image.Artist=Bernd Krause", "Exif.Image.Copyright=Krause Bild",
                            "Exif.Photo.DateTimeOriginal=" + kTaken};
    QTest::newRow("XMP creator and rights")
            << Tags {{"Xmp.dc.creator", "Clara Dorn"}, {"Xmp.dc.rights", "CC BY 4.0 Clara Dorn"}}
            << true
            << QStringList {"Exif.Image.Artist=Clara Dorn",
                            "Exif.Image.Copyright=CC BY 4.0 Clara Dorn"};
    QTest::newRow("nothing of the author")
            << MetadataFixtures::cameraTags() << true << QStringList();
}

// A JPEG, a camera's or a program's, with an EXIF thumbnail: every JPEG kind carries the
// expected tags and nothing else (exiv2's pointer to the EXIF directory aside), in one APP1
// segment or none; ORG is the very file.
void TestConversionAuthorship::outputsCarryOnlyAuthorRightsAndTime()
{
    QFETCH(Tags, tags);
    QFETCH(bool, keep);
    QFETCH(QStringList, expected);
    const QByteArray plain = TestPictures::jpegBytes(QSize(800, 600));
    const QByteArray photo = MetadataFixtures::withTags(
            PreviewFixtures::withExifPreview(plain, TestPictures::quadrants(QSize(160, 120)), 1),
            tags);
    QVERIFY(!photo.isEmpty());
    const QMap<QString, QString> stored = MetadataFixtures::tagsOf(photo);
    for (const auto &[key, value] : tags)
        QVERIFY2(stored.contains(key), qPrintable(key)); // the source holds what must stay behind
    QVERIFY(stored.contains("Exif.Thumbnail.JPEGInterchangeFormat"));

    QTemporaryDir dir;
    const QString source = dir.filePath("src/p0.jpg");
    QDir().mkpath(dir.filePath("src"));
    QDir().mkpath(dir.filePath("web"));
    TestFiles::write(source, photo);
    PictureList list;
    load(list, {source});
    ConversionSettings settings = settingsInto(dir.filePath("web"), QString());
    settings[Kind::Archive].enabled = false;
    settings.authorship = keep;
    ConversionRun run;
    Recorder recorder(run);
    QVERIFY(runToEnd(run, recorder, list, settings));
    QVERIFY(recorder.allOk);

    for (const char *stem : {"big", "pic", "tn", "quad"}) {
        const QByteArray jpeg = TestFiles::read(dir.filePath(QString("web/") + stem + "0.jpg"));
        QVERIFY2(!QImage::fromData(jpeg).isNull(), stem);
        QMap<QString, QString> carried = MetadataFixtures::tagsOf(jpeg);
        carried.remove("Exif.Image.ExifTag");
        QStringList found;
        for (auto it = carried.cbegin(); it != carried.cend(); ++it)
            found << it.key() + "=" + it.value();
        QCOMPARE(found, expected);
        QCOMPARE(TestPictures::headerMarkers(jpeg).count(0xE1), expected.isEmpty() ? 0 : 1);
    }
    QCOMPARE(TestFiles::read(dir.filePath("web/orgpic0.jpg")), photo);
}

QTEST_GUILESS_MAIN(TestConversionAuthorship)
#include "tst_conversionauthorship.moc"
