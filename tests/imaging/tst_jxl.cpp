#include "ImageDifference.h"
#include "MetadataFixtures.h"
#include "ReferenceDecode.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "convert/ConversionWork.h"
#include "convert/KindJob.h"
#include "files/AtomicFile.h"
#include "files/ProtectedFiles.h"
#include "imaging/Authorship.h"
#include "imaging/CaptureTime.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureFormat.h"
#include "imaging/PictureHeader.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace TestPictures;

// JPEG XL through libjxl, on files that cjxl makes here from pictures the test writes: read by
// its signature (bare codestream and container), decoded upright, in sRGB, alpha kept for the
// outputs to put on white, an animation's first frame; the outputs of a JXL are those of the
// picture it was made from; damaged files end in a German reason. Every row skips where cjxl
// is missing.
class TestJxl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesWhatItWasMadeFrom_data();
    void decodesWhatItWasMadeFrom();
    void turnsUprightByItsOrientation_data();
    void turnsUprightByItsOrientation();
    void convertsColourProfilesToSRgb_data();
    void convertsColourProfilesToSRgb();
    void keepsAlphaForTheWhiteGround();
    void decodesTheFirstFrameOfAnAnimation();
    void makesTheOutputsOfItsSource_data();
    void makesTheOutputsOfItsSource();
    void readsTheCaptureTimeAndAuthorFromItsExifBox();
    void refusesBadFiles_data();
    void refusesBadFiles();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_cjxl;
};

namespace {

const QByteArray kContainerStart("\0\0\0\x0CJXL \r\n\x87\n", 12);
const QByteArray kCodestreamStart("\xFF\x0A", 2);

// Makes target from source with cjxl; the reason when it fails.
QString encode(const QString &cjxl, const QString &source, const QString &target,
               const QStringList &options)
{
    QProcess process;
    process.start(cjxl, QStringList {source, target} + options + QStringList {"--quiet"});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0 || !QFileInfo::exists(target))
        return QStringLiteral("cjxl %1 failed: %2")
                .arg(options.join(' '), QString::fromLocal8Bit(process.readAllStandardError()));
    return QString();
}

// A photo-like scene: smooth gradients, a hard diagonal edge, a bright disc and a fine
// texture, so that a lossy codec and the resampling have real work to do.
QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const quint32 hash = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u);
            const int grain = int((hash >> 7) % 17) - 8;
            int r = int(40 + 170 * u), g = int(60 + 150 * v),
                b = int(128 + 90 * std::sin(7 * u + 3 * v));
            if (x + 2 * y < w) // a shadow with a hard edge
                r /= 2, g /= 2, b /= 2;
            const double dx = u - 0.7, dy = v - 0.35;
            if (dx * dx + dy * dy < 0.02)
                r = 250, g = 235, b = 180;
            line[x] = qRgb(qBound(0, r + grain, 255), qBound(0, g + grain, 255),
                           qBound(0, b + grain, 255));
        }
    }
    return image;
}

QImage decodeWhole(const QString &file, QString *why)
{
    const PictureOpening opening = PictureFile::open(file);
    if (!opening.file) {
        *why = opening.reason;
        return QImage();
    }
    const Outcome<QImage> decoded = opening.file->decode(QSize());
    *why = decoded ? QString() : decoded.reason();
    return imageOf(decoded);
}

QByteArray headOf(const QString &file)
{
    return TestFiles::read(file).left(kFormatHeadBytes);
}

// Bits written from the lowest of each byte up, as a JPEG XL codestream holds them.
class BitWriter
{
public:
    void put(quint64 value, int count)
    {
        for (int i = 0; i < count; ++i, ++m_bits) {
            if (m_bits % 8 == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes[m_bytes.size() - 1] = char(quint8(m_bytes.back()) | (1u << (m_bits % 8)));
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bits = 0;
};

// A codestream that declares width x height and then ends: the size header with both sides
// in the 30-bit form, image metadata all at its defaults, and a few bytes of nothing.
QByteArray declaredCodestream(quint32 width, quint32 height)
{
    BitWriter bits;
    bits.put(0xFF, 8);
    bits.put(0x0A, 8);
    bits.put(0, 1); // the sides are no multiples of 8 given in 5 bits
    bits.put(3, 2); // height - 1 in 30 bits
    bits.put(height - 1, 30);
    bits.put(0, 3); // no fixed ratio: the width follows
    bits.put(3, 2);
    bits.put(width - 1, 30);
    bits.put(1, 1); // image metadata: all default
    return bits.bytes() + QByteArray(64, '\0');
}

KindJob jobOf(Kind kind, const QString &folder, QSize box, quint32 percent = 0)
{
    KindJob job;
    job.m_kind = kind;
    job.m_fileStem = QStringLiteral("out");
    job.m_targetFolder = folder + '/';
    job.m_box = QRect(QPoint(0, 0), box);
    job.m_percent = percent;
    job.m_quality = 90;
    return job;
}

} // namespace

void TestJxl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cjxl = QStandardPaths::findExecutable(QStringLiteral("cjxl"));
}

#define REQUIRE_CJXL()                                                                             \
    do {                                                                                           \
        if (m_cjxl.isEmpty())                                                                      \
            QSKIP("cjxl is not installed (package libjxl-tools)");                                 \
    } while (false)

void TestJxl::decodesWhatItWasMadeFrom_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("container");
    QTest::addColumn<double>("minimumPsnr");
    const double exact = std::numeric_limits<double>::infinity();
    const QStringList lossless {"-d", "0"};
    const QStringList lossy {"-d", "1"};
    QTest::addRow("lossless codestream") << "scene" << lossless << false << exact;
    QTest::addRow("lossy codestream") << "scene" << lossy << false << 35.0;
    QTest::addRow("lossless container")
            << "scene" << lossless + QStringList {"--container=1"} << true << exact;
    QTest::addRow("lossy container")
            << "scene" << lossy + QStringList {"--container=1"} << true << 35.0;
    QTest::addRow("grey lossless") << "grey" << lossless << false << exact;
    QTest::addRow("grey lossy") << "grey" << lossy << false << 35.0;
    // 16 bits a channel need the higher codestream level, which cjxl announces in a box; the
    // decode rounds to 8 bits as our PNG reading does, or within a step of it.
    QTest::addRow("16-bit lossless") << "16-bit" << lossless << true << 48.0;
}

// Known by its first bytes, whichever form cjxl wrote, at its size before a pixel; decoded
// to the pixels it was made from as our PNG reading gives them (within the loss of the lossy
// codec).
void TestJxl::decodesWhatItWasMadeFrom()
{
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QFETCH(bool, container);
    QFETCH(double, minimumPsnr);
    REQUIRE_CJXL();
    const QSize size(200, 150);
    const QString png = path(QStringLiteral("%1.png").arg(source));
    if (source == "16-bit")
        writePng16(png, size);
    else if (source == "grey")
        writeImage(png, scene(size).convertToFormat(QImage::Format_Grayscale8));
    else
        writeImage(png, scene(size));
    QString why;
    const QImage original = decodeWhole(png, &why);
    QVERIFY2(!original.isNull(), qPrintable(why));
    const QString file = path(QStringLiteral("made %1.jxl").arg(QTest::currentDataTag()));
    const QString failed = encode(m_cjxl, png, file, options);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const QByteArray head = headOf(file);
    QCOMPARE(head.startsWith(kContainerStart), container);
    QCOMPARE(head.startsWith(kCodestreamStart), !container);
    QCOMPARE(pictureFormatOf(head), QByteArray("jxl"));
    const PictureOpening opening = PictureFile::open(file);
    QVERIFY2(opening.file, qPrintable(opening.reason));
    QCOMPARE(opening.file->format(), QByteArray("jxl"));
    QCOMPARE(opening.file->size(), size);
    QCOMPARE(opening.file->decodedSizeFor(QSize(20, 15)), size);
    // libjxl's own frames are counted beside the decoded image's four bytes a pixel.
    QVERIFY(opening.file->decodeBytesFor(QSize()) > 8 * qint64(size.width()) * size.height());

    const Outcome<QImage> decoded = opening.file->decode(QSize());
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    QCOMPARE(decoded->size(), size);
    QVERIFY(!decoded->hasAlphaChannel());
    const double quality = psnr(*decoded, original);
    QVERIFY2(quality >= minimumPsnr, qPrintable(QString::number(quality) + " dB"));
}

void TestJxl::turnsUprightByItsOrientation_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// cjxl turns a JPEG's EXIF orientation into the codestream's when it recompresses the JPEG
// losslessly; libjxl turns the pixels upright by it, and the header tells the upright size.
// The grid's thumbnail is made from the same decode.
void TestJxl::turnsUprightByItsOrientation()
{
    QFETCH(int, orientation);
    REQUIRE_CJXL();
    const QSize upright(96, 64);
    const QString jpeg = path(QStringLiteral("oriented%1.jpg").arg(orientation));
    writeJpeg(jpeg, upright, orientation, 95);
    const QString file = path(QStringLiteral("oriented%1.jxl").arg(orientation));
    const QString failed = encode(m_cjxl, jpeg, file, {"--lossless_jpeg=1"});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    const PictureOpening opening = PictureFile::open(file);
    QVERIFY2(opening.file, qPrintable(opening.reason));
    QCOMPARE(opening.file->size(), upright);
    QFile opened(file);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    const Outcome<PictureHeader> header = PictureHeader::read(opened, "jxl");
    QVERIFY(header);
    QCOMPARE(header->storedSize, upright);
    QCOMPARE(header->transformation, QImageIOHandler::TransformationNone);
    const Outcome<QImage> decoded = opening.file->decode(QSize());
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    QCOMPARE(decoded->size(), upright);
    for (Quadrant q : kQuadrants)
        QVERIFY2(isNear(sample(*decoded, q), quadrantColor(q), 40),
                 qPrintable(QStringLiteral("quadrant %1 is %2")
                                    .arg(int(q))
                                    .arg(sample(*decoded, q).name())));

    PictureEntry entry;
    QVERIFY(entry.loadFromFile(file));
    const QImage thumbnail = createThumbnail(entry, QSize(48, 48));
    QCOMPARE(thumbnail.size(), QSize(48, 32));
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(thumbnail, q), quadrantColor(q), 40));
}

void TestJxl::convertsColourProfilesToSRgb_data()
{
    QTest::addColumn<QColorSpace>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("tolerance");
    for (const auto &[name, space] :
         {std::pair {"Display P3", QColorSpace(QColorSpace::DisplayP3)},
          std::pair {"Adobe RGB", QColorSpace(QColorSpace::AdobeRgb)}}) {
        QTest::addRow("%s lossless", name) << space << QStringList {"-d", "0"} << 6;
        // The green lies beyond sRGB: its blue ends near black, where the sRGB curve is
        // steepest and the codec's small loss shows as several steps.
        QTest::addRow("%s lossy", name) << space << QStringList {"-d", "1"} << 12;
    }
}

// A colour stored in a wider space comes out as that colour in sRGB, which differs clearly
// from the stored numbers: through the profile for a lossless picture, through libjxl's own
// space for a lossy one.
void TestJxl::convertsColourProfilesToSRgb()
{
    QFETCH(QColorSpace, source);
    QFETCH(QStringList, options);
    QFETCH(int, tolerance);
    REQUIRE_CJXL();
    const QColor stored(40, 200, 60);
    const QString png = path(QStringLiteral("wide %1.png").arg(QTest::currentDataTag()));
    writeImage(png, flat(QSize(64, 64), stored, source));
    const QString file = path(QStringLiteral("wide %1.jxl").arg(QTest::currentDataTag()));
    const QString failed = encode(m_cjxl, png, file, options);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QString why;
    const QImage decoded = decodeWhole(file, &why);
    QVERIFY2(!decoded.isNull(), qPrintable(why));
    const QColor expected = source.transformationToColorSpace(QColorSpace::SRgb).map(stored);
    const QColor got = decoded.pixelColor(32, 32);
    QVERIFY2(isNear(got, expected, tolerance),
             qPrintable(got.name() + " instead of " + expected.name() + " from " + stored.name()));
    QVERIFY(!isNear(expected, stored, 3 * tolerance)); // the row can tell a missed conversion
}

// The alpha comes through as a PNG's does (straight, not premultiplied); the outputs put it
// on white (see makesTheOutputsOfItsSource).
void TestJxl::keepsAlphaForTheWhiteGround()
{
    REQUIRE_CJXL();
    const QString png = path(QStringLiteral("alpha.png"));
    writePng(png, QSize(64, 48), true);
    const QString file = path(QStringLiteral("alpha.jxl"));
    const QString failed = encode(m_cjxl, png, file, {"-d", "0"});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QString why;
    const QImage decoded = decodeWhole(file, &why);
    QVERIFY2(!decoded.isNull(), qPrintable(why));
    QVERIFY(decoded.hasAlphaChannel());
    const QImage reference = decodeWhole(png, &why);
    QCOMPARE(largestDifference(decoded.convertToFormat(QImage::Format_ARGB32),
                               reference.convertToFormat(QImage::Format_ARGB32)),
             0);
    QCOMPARE(qAlpha(decoded.pixel(60, 10)), 0);
    QCOMPARE(qAlpha(decoded.pixel(4, 10)), 255);
}

// The first frame as it is shown; the others are never decoded.
void TestJxl::decodesTheFirstFrameOfAnAnimation()
{
    REQUIRE_CJXL();
    const QString magick = ReferenceDecode::program();
    if (magick.isEmpty())
        QSKIP("ImageMagick is not installed, so no animated GIF can be made");
    const QString first = path(QStringLiteral("frame1.png"));
    const QString second = path(QStringLiteral("frame2.png"));
    writeImage(first, flat(QSize(40, 30), QColor(200, 30, 30)));
    writeImage(second, flat(QSize(40, 30), QColor(30, 30, 200)));
    const QString gif = path(QStringLiteral("animation.gif"));
    QCOMPARE(QProcess::execute(magick, {"-delay", "10", first, second, "-loop", "0", gif}), 0);
    const QString file = path(QStringLiteral("animation.jxl"));
    const QString failed = encode(m_cjxl, gif, file, {});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QString why;
    const QImage decoded = decodeWhole(file, &why);
    QVERIFY2(!decoded.isNull(), qPrintable(why));
    QCOMPARE(decoded.size(), QSize(40, 30));
    QVERIFY2(isNear(decoded.pixelColor(20, 15), QColor(200, 30, 30), 8),
             qPrintable(decoded.pixelColor(20, 15).name()));
}

void TestJxl::makesTheOutputsOfItsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("minimumPsnr");
    const double exact = std::numeric_limits<double>::infinity();
    QTest::addRow("lossless") << "scene.png" << QStringList {"-d", "0"} << exact;
    QTest::addRow("lossy") << "scene.png" << QStringList {"-d", "1"} << 35.0;
    QTest::addRow("lossless with alpha") << "alpha.png" << QStringList {"-d", "0"} << exact;
    // libjxl decodes the JPEG's coefficients with its own transform, where libjpeg shrinks
    // in its DCT: the two differ by the noise of a JPEG decode.
    QTest::addRow("recompressed JPEG turned 6")
            << "turned.jpg" << QStringList {"--lossless_jpeg=1"} << 35.0;
}

// The run makes the same outputs from the JXL as from the picture it was made from: the same
// sizes, upright, and the same pixels within the loss of the codec; alpha on white alike.
void TestJxl::makesTheOutputsOfItsSource()
{
    QFETCH(QString, source);
    QFETCH(QStringList, options);
    QFETCH(double, minimumPsnr);
    REQUIRE_CJXL();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sourcePath = dir.filePath(source);
    const QSize size(400, 300);
    if (source == "scene.png") {
        writeImage(sourcePath, scene(size));
    } else if (source == "alpha.png") {
        writePng(sourcePath, size, true);
    } else {
        TestFiles::write(sourcePath, orientedBytes(size, 6, "jpeg", 95));
    }
    const QString jxl = dir.filePath(QStringLiteral("made.jxl"));
    const QString failed = encode(m_cjxl, sourcePath, jxl, options);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QMap<QString, QList<QImage>> outputs;
    for (const QString &file : {sourcePath, jxl}) {
        PictureEntry entry;
        QVERIFY2(entry.loadFromFile(file), qPrintable(file));
        ConversionSource picture;
        picture.m_picture = entry.m_file;
        picture.m_path = entry.m_path;
        const QString folder = file + QStringLiteral(".out");
        QVERIFY(QDir().mkpath(folder));
        const QList<KindJob> jobs {jobOf(Kind::Big, folder, QSize(2000, 2000), 60),
                                   jobOf(Kind::Medium, folder, QSize(160, 160)),
                                   jobOf(Kind::Small, folder, QSize(64, 64)),
                                   jobOf(Kind::Square, folder, QSize(48, 48))};
        QList<const KindJob *> pointers;
        for (const KindJob &job : jobs)
            pointers.append(&job);
        const QList<PictureOutcome> outcomes
                = convertPicture(picture, 1, pointers, ProtectedFiles(), 1 << 30);
        QCOMPARE(outcomes.size(), jobs.size());
        for (int i = 0; i < jobs.size(); ++i) {
            QVERIFY2(outcomes[i].m_ok, qPrintable(outcomes[i].m_message));
            QVERIFY(AtomicFile::commit(outcomes[i].m_staged).ok);
            QImageReader reader(jobs[i].outputPath(1));
            reader.setAutoTransform(true);
            outputs[file].append(reader.read());
        }
    }
    const QList<QImage> &expected = outputs[sourcePath];
    const QList<QImage> &got = outputs[jxl];
    const QList<QSize> sizes {QSize(240, 180), QSize(160, 120), QSize(64, 48), QSize(48, 48)};
    for (int i = 0; i < sizes.size(); ++i) {
        // Upright also for the JPEG stored standing (300 x 400) with its orientation 6.
        QCOMPARE(expected[i].size(), sizes[i]);
        QCOMPARE(got[i].size(), sizes[i]);
        const double quality = psnr(got[i], expected[i]);
        QVERIFY2(quality >= minimumPsnr,
                 qPrintable(QStringLiteral("output %1: %2 dB").arg(i).arg(quality)));
    }
    if (source == "alpha.png") // the transparent right half on white
        QVERIFY(isNear(got[1].pixelColor(150, 60), Qt::white, 2));
    if (source == "turned.jpg") {
        for (Quadrant q : kQuadrants)
            QVERIFY(isNear(sample(got[1], q), quadrantColor(q), 40));
    }
}

// libjxl hands over the EXIF box that cjxl keeps (compressed) from a JPEG, for the order by
// capture time and for the authorship the outputs may carry; a bare codestream has none.
void TestJxl::readsTheCaptureTimeAndAuthorFromItsExifBox()
{
    REQUIRE_CJXL();
    const QString jpeg = path(QStringLiteral("dated.jpg"));
    TestFiles::write(
            jpeg,
            MetadataFixtures::withTags(jpegBytes(QSize(64, 48)),
                                       {{"Exif.Photo.DateTimeOriginal", "2021:06:05 14:30:07"},
                                        {"Exif.Photo.OffsetTimeOriginal", "+02:00"},
                                        {"Exif.Image.Artist", "Anna Weiß"},
                                        {"Exif.Image.Copyright", "CC BY 4.0"}}));
    const QString file = path(QStringLiteral("dated.jxl"));
    const QString failed = encode(m_cjxl, jpeg, file, {"--lossless_jpeg=1"});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString png = path(QStringLiteral("undated.png"));
    writeImage(png, scene(QSize(64, 48)));
    const QString bare = path(QStringLiteral("undated.jxl"));
    const QString bareFailed = encode(m_cjxl, png, bare, {});
    QVERIFY2(bareFailed.isEmpty(), qPrintable(bareFailed));

    const std::optional<qint64> expected
            = CaptureTime::fromFields("2021:06:05 14:30:07", QString(), "+02:00");
    QVERIFY(expected);
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(file));
    QCOMPARE(CaptureTime::fromExif(entry.m_file->knownFile()), expected);
    PictureEntry undated;
    QVERIFY(undated.loadFromFile(bare));
    QCOMPARE(headOf(bare).left(2), kCodestreamStart);
    QCOMPARE(CaptureTime::fromExif(undated.m_file->knownFile()), std::nullopt);

    const Authorship author = Authorship::readFrom(TestFiles::read(file));
    QCOMPARE(author.artist, QStringLiteral("Anna Weiß"));
    QCOMPARE(author.copyright, QStringLiteral("CC BY 4.0"));
    QCOMPARE(author.dateTimeOriginal, QStringLiteral("2021:06:05 14:30:07"));
    QVERIFY(Authorship::readFrom(TestFiles::read(bare)).isEmpty());
}

void TestJxl::refusesBadFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>(
            "status"); // the status at the opening; Picture when only the decode fails
    const int damaged = int(PictureStatus::Damaged);
    QTest::addRow("empty") << "empty" << damaged;
    QTest::addRow("signature only") << "signature only" << damaged;
    QTest::addRow("garbage after the codestream signature") << "garbage codestream" << damaged;
    QTest::addRow("garbage after the container signature") << "garbage container" << damaged;
    QTest::addRow("declares 100000 x 100000") << "huge" << int(PictureStatus::TooLarge);
    QTest::addRow("declares 16384 x 16384") << "just too big" << int(PictureStatus::TooLarge);
    for (const char *form : {"codestream", "container"})
        for (int percent : {5, 30, 60, 95})
            QTest::addRow("%s cut at %d %%", form, percent)
                    << QStringLiteral("%1 cut %2").arg(form).arg(percent) << -1;
}

// A damaged file is refused at its opening or fails its decode, always with a reason in
// German; a declared size beyond the cap is refused before a pixel is decoded.
void TestJxl::refusesBadFiles()
{
    QFETCH(QString, damage);
    QFETCH(int, status);
    QByteArray bytes;
    if (damage == "signature only") {
        bytes = kCodestreamStart;
    } else if (damage == "garbage codestream" || damage == "garbage container") {
        QByteArray garbage;
        for (int i = 0; i < 4000; ++i)
            garbage.append(char((i * 131 + 7) % 251));
        bytes = (damage == "garbage codestream" ? kCodestreamStart : kContainerStart) + garbage;
    } else if (damage == "huge") {
        bytes = declaredCodestream(100000, 100000);
    } else if (damage == "just too big") {
        bytes = declaredCodestream(16384, 16384);
    } else if (damage != "empty") {
        REQUIRE_CJXL();
        const QString png = path(QStringLiteral("whole.png"));
        writeImage(png, scene(QSize(256, 192)));
        const bool container = damage.startsWith("container");
        const QString whole = path(QStringLiteral("whole %1.jxl").arg(container));
        const QString failed = encode(m_cjxl, png, whole,
                                      {"-d", "1", container ? "--container=1" : "--container=0"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QByteArray full = TestFiles::read(whole);
        bytes = full.left(full.size() * damage.section(' ', 2).toInt() / 100);
    }
    const QString file = path(QStringLiteral("bad %1.jxl").arg(QTest::currentDataTag()));
    TestFiles::write(file, bytes);

    const PictureOpening opening = PictureFile::open(file);
    if (status >= 0)
        QCOMPARE(int(opening.status), status);
    if (!opening.file) {
        QVERIFY(opening.status != PictureStatus::Picture);
        QVERIFY2(!opening.reason.isEmpty(), "refused without a reason");
        if (status == int(PictureStatus::TooLarge))
            QVERIFY2(opening.reason.contains("zu groß"), qPrintable(opening.reason));
        return;
    }
    const Outcome<QImage> decoded = opening.file->decode(QSize());
    QVERIFY2(!decoded, "a cut file decoded as a whole picture");
    QVERIFY2(decoded.reason().contains("JPEG-XL-Datei"), qPrintable(decoded.reason()));
}

QTEST_GUILESS_MAIN(TestJxl)
#include "tst_jxl.moc"
