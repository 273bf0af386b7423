#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/EmbeddedPreview.h"
#include "imaging/PictureFile.h"

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// Raw photos through libraw, on DNGs written as cameras write them (tests/support/make_dng.py:
// a small RGB preview in the first directory, the Bayer mosaic in a sub-directory, corner
// patches red at the top left, green at the top right and blue at the bottom left of the
// upright scene). Recognised by libraw, never by the TIFF reader; decoded upright from the
// mosaic, at half size when that serves; damaged files refused in German without a word on
// stderr.
class TestRaw : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tellsRawPhotosFromOtherPictures_data();
    void tellsRawPhotosFromOtherPictures();
    void decodesUprightForEveryOrientation_data();
    void decodesUprightForEveryOrientation();
    void decodesAtHalfSizeOnlyWhenTheMinimumFits_data();
    void decodesAtHalfSizeOnlyWhenTheMinimumFits();
    void refusesDamagedFilesInGermanAndSilently_data();
    void refusesDamagedFilesInGermanAndSilently();
    void convertsFromTheMosaicAndCopiesTheRawBytes();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A DNG of a mosaic stored at size with the EXIF orientation, made by make_dng.py.
    QString makeDng(const QString &name, QSize stored, int orientation = 1);
    static bool runPython(const QStringList &arguments);
    QTemporaryDir m_dir;
};

namespace {

// Everything written to file descriptor 2 while it lives, libraries' own prints included.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

enum class Corner { TopLeft, TopRight, BottomLeft };

// The scene's corner patches: one channel far above the two others.
bool showsColourAt(const QImage &image, Corner corner, int channel)
{
    const int x = corner == Corner::TopRight ? image.width() - 2 : 1;
    const int y = corner == Corner::BottomLeft ? image.height() - 2 : 1;
    const QColor colour = image.pixelColor(x, y);
    const int values[3] = {colour.red(), colour.green(), colour.blue()};
    for (int other = 0; other < 3; ++other)
        if (other != channel && values[channel] < values[other] + 120)
            return false;
    return true;
}

bool isUpright(const QImage &image)
{
    return showsColourAt(image, Corner::TopLeft, 0) && showsColourAt(image, Corner::TopRight, 1)
            && showsColourAt(image, Corner::BottomLeft, 2);
}

quint32 tiffValue(const QByteArray &bytes, qsizetype at, int size)
{
    return size == 2 ? qFromLittleEndian<quint16>(bytes.constData() + at)
                     : qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The little-endian TIFF with the first SubIFD's width and height set to declared.
QByteArray withDeclaredMosaicSize(QByteArray bytes, quint16 declared)
{
    const auto entriesOf = [&](quint32 ifd, auto &&visit) {
        const int count = int(tiffValue(bytes, ifd, 2));
        for (int i = 0; i < count; ++i)
            visit(ifd + 2 + 12 * i);
    };
    quint32 subIfd = 0;
    entriesOf(tiffValue(bytes, 4, 4), [&](qsizetype entry) {
        if (tiffValue(bytes, entry, 2) == 330)
            subIfd = tiffValue(bytes, entry + 8, 4);
    });
    entriesOf(subIfd, [&](qsizetype entry) {
        const quint32 tag = tiffValue(bytes, entry, 2);
        if (tag != 256 && tag != 257)
            return;
        const bool isShort = tiffValue(bytes, entry + 2, 2) == 3;
        if (isShort)
            qToLittleEndian<quint16>(declared, bytes.data() + entry + 8);
        else
            qToLittleEndian<quint32>(declared, bytes.data() + entry + 8);
    });
    return bytes;
}

// What a library would print (libtiff, libraw, libjpeg, Qt's readers): English words that
// none of our German messages contain.
const QRegularExpression kLibraryWords(
        QStringLiteral("TIFF|libraw|LibRaw|[Ww]arning|[Cc]orrupt|Unknown|[Ee]rror|data"));

} // namespace

void TestRaw::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(PIXWAND_MAKE_DNG), PIXWAND_MAKE_DNG);
}

QString TestRaw::makeDng(const QString &name, QSize stored, int orientation)
{
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    runPython({PIXWAND_MAKE_DNG, file, "--width", QString::number(stored.width()), "--height",
               QString::number(stored.height()), "--orientation", QString::number(orientation),
               "--seed", "7", "--preview-size", "64"});
    return file;
}

// Debian's Python, which has numpy and tifffile (the one first on the PATH may not).
bool TestRaw::runPython(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        return true;
    qWarning("python3: %s", process.readAllStandardError().constData());
    return false;
}

void TestRaw::tellsRawPhotosFromOtherPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    // What each file is made of: "dng", or a picture Qt writes in the format given.
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("DNG") << "photo.dng" << QByteArray("raw") << QByteArray("dng");
    QTest::newRow("DNG named as a TIFF") << "photo.tif" << QByteArray("raw") << QByteArray("dng");
    QTest::newRow("DNG named as a JPEG") << "photo.jpg" << QByteArray("raw") << QByteArray("dng");
    QTest::newRow("RGB TIFF") << "edited.tif" << QByteArray("tiff") << QByteArray("tiff");
    // As an editor exports a developed raw photo: 16 bits, the camera's make and model kept.
    QTest::newRow("16-bit RGB TIFF of a camera")
            << "exported.tif" << QByteArray("tiff") << QByteArray("camera tiff");
    QTest::newRow("JPEG") << "shot.jpg" << QByteArray("jpeg") << QByteArray("jpeg");
}

// libraw decides on every file with a TIFF's first bytes; a finished picture from an editor
// stays Qt's, whatever the names say.
void TestRaw::tellsRawPhotosFromOtherPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, content);
    const QSize stored(96, 64);
    const QString file
            = content == "dng" ? makeDng(name, stored) : path(QStringLiteral("made.") + content);
    if (content == "camera tiff") {
        QVERIFY(runPython({"-c",
                           "import sys, numpy, tifffile; tifffile.imwrite(sys.argv[1], "
                           "numpy.full((64, 96, 3), 30000, numpy.uint16), photometric='rgb', "
                           "extratags=[(271, 's', 0, 'Canon', True), (272, 's', 0, 'Canon EOS "
                           "5D', True)])",
                           path(name)}));
    } else if (content != "dng") {
        TestPictures::writeImage(file, TestPictures::quadrants(stored), content.constData());
        QVERIFY(QFile::rename(file, path(name)));
    }
    const PictureOpening opening = PictureFile::open(path(name));
    QVERIFY2(opening.file, qPrintable(opening.reason));
    QCOMPARE(opening.file->format(), format);
    QCOMPARE(opening.file->size(), stored);
    QFile::remove(path(name));
}

void TestRaw::decodesUprightForEveryOrientation_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// The header's size is already upright, the decode and the preview come out upright, and the
// preview is the camera's own from the first directory, turned like the photo.
void TestRaw::decodesUprightForEveryOrientation()
{
    QFETCH(int, orientation);
    const QSize stored(128, 96);
    const QSize upright = orientation >= 5 ? stored.transposed() : stored;
    const QString file = makeDng(QStringLiteral("o%1.dng").arg(orientation), stored, orientation);

    const PictureOpening opening = PictureFile::open(file);
    QVERIFY2(opening.file, qPrintable(opening.reason));
    const PictureFile &picture = *opening.file;
    QCOMPARE(picture.format(), QByteArray("raw"));
    QCOMPARE(picture.size(), upright);
    QCOMPARE(picture.transformation(), QImageIOHandler::TransformationNone);

    const Outcome<QImage> decoded = picture.decode();
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    QCOMPARE(decoded->size(), upright);
    QVERIFY(isUpright(*decoded));

    const QImage preview = EmbeddedPreview::read(picture, QSize(32, 32));
    QVERIFY(!preview.isNull());
    QVERIFY(isUpright(preview));
    QImageReader first(file, "tiff"); // the first directory: the camera's preview
    first.setAutoTransform(true);
    const QImage expected = first.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(preview.size(), expected.size());
    QCOMPARE(TestPictures::largestDifference(preview.convertToFormat(QImage::Format_RGB32),
                                             expected),
             0);
}

void TestRaw::decodesAtHalfSizeOnlyWhenTheMinimumFits_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("half");
    // The mosaic is 200 x 120 as stored.
    QTest::newRow("no minimum: full") << 1 << QSize() << false;
    QTest::newRow("small") << 1 << QSize(40, 30) << true;
    QTest::newRow("exactly half") << 1 << QSize(100, 60) << true;
    QTest::newRow("one wider than half") << 1 << QSize(101, 60) << false;
    QTest::newRow("one taller than half") << 1 << QSize(100, 61) << false;
    QTest::newRow("turned, exactly half") << 6 << QSize(60, 100) << true;
    QTest::newRow("turned, half as stored") << 6 << QSize(100, 60) << false;
}

// The half-size decode serves only where it is at least the minimum both ways, upright; what
// it costs in memory follows the size, and the pixels come out upright too.
void TestRaw::decodesAtHalfSizeOnlyWhenTheMinimumFits()
{
    QFETCH(int, orientation);
    QFETCH(QSize, minimum);
    QFETCH(bool, half);
    const QSize stored(200, 120);
    const QSize upright = orientation >= 5 ? stored.transposed() : stored;
    const QString file = makeDng(QStringLiteral("h%1.dng").arg(orientation), stored, orientation);
    const PictureOpening opening = PictureFile::open(file);
    QVERIFY2(opening.file, qPrintable(opening.reason));
    const PictureFile &picture = *opening.file;

    const QSize expected = half ? upright / 2 : upright;
    QCOMPARE(picture.decodedSizeFor(minimum), expected);
    const Outcome<QImage> decoded = picture.decode(minimum);
    QVERIFY2(decoded, qPrintable(decoded.reason()));
    QCOMPARE(decoded->size(), expected);
    QVERIFY(isUpright(*decoded));
    // The mosaic at two bytes a pixel plus what each output pixel costs while it is made.
    const qint64 pixels = qint64(expected.width()) * expected.height();
    QVERIFY(picture.decodeBytesFor(minimum)
            >= qint64(stored.width()) * stored.height() * 2 + pixels * 15);
    QCOMPARE(picture.decodeBytesFor(minimum) < picture.decodeBytesFor(QSize()), half);
}

void TestRaw::refusesDamagedFilesInGermanAndSilently_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // what open finds; Picture: the decode must fail instead

    const QByteArray dng = TestFiles::read(makeDng("whole.dng", QSize(96, 64)));
    QVERIFY(dng.size() > 10000);
    const auto damaged = int(PictureStatus::Damaged);
    QTest::newRow("empty") << "empty.dng" << QByteArray() << damaged;
    // The first directory comes first, then the preview, the mosaic's directory and the
    // mosaic: a cut in the first directory fails at open, a later one when decoding.
    for (const qsizetype cut : {qsizetype(8), qsizetype(300)})
        QTest::addRow("cut at %lld", qlonglong(cut)) << "cut.dng" << dng.left(cut) << damaged;
    for (const qsizetype cut : {dng.size() / 3, dng.size() * 3 / 4, dng.size() - 2})
        QTest::addRow("cut at %lld", qlonglong(cut))
                << "cut.dng" << dng.left(cut) << int(PictureStatus::Picture);
    QTest::newRow("mosaic of 60000 x 60000")
            << "huge.dng" << withDeclaredMosaicSize(dng, 60000) << int(PictureStatus::TooLarge);
    QByteArray garbage(4096, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    QTest::newRow("TIFF signature, then garbage")
            << "garbage.cr2" << QByteArray("II*\0", 4) + garbage << damaged;
    QTest::newRow("RAF signature, then garbage")
            << "garbage.raf" << QByteArray("FUJIFILMCCD-RAW 0201") + garbage << damaged;
    QTest::newRow("CR3 signature, then garbage") << "garbage.cr3"
                                                 << QByteArray("\0\0\0\x18"
                                                               "ftypcrx ",
                                                               12)
                    + garbage << damaged;
    QTest::newRow("no signature, named as a raw photo") << "garbage.nef" << garbage << damaged;
    QTest::newRow("ORF signature, then garbage")
            << "garbage.orf" << QByteArray("IIRO\x08\0\0\0", 8) + garbage << damaged;
}

// Each a German reason, no picture, no crash, and no library's word on stderr.
void TestRaw::refusesDamagedFilesInGermanAndSilently()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    const QString file = path(QStringLiteral("damaged/") + name);
    TestFiles::write(file, bytes);

    StderrCapture stderrText;
    const PictureOpening opening = PictureFile::open(file);
    QString reason = opening.reason;
    if (opening.file) {
        EmbeddedPreview::read(*opening.file, QSize(16, 16)); // whatever it finds, silently
        const Outcome<QImage> decoded = opening.file->decode();
        QVERIFY2(!decoded, "a damaged raw photo decoded");
        reason = decoded.reason();
        QCOMPARE(reason,
                 QStringLiteral("Die Rohdatei kann nicht gelesen werden: Die Daten sind beschädigt "
                                "oder abgeschnitten."));
    }
    const QByteArray printed = stderrText.text();
    QCOMPARE(int(opening.status), status);
    QVERIFY(!reason.isEmpty());
    // Every file here but the empty one reaches libraw, which says why in German.
    if (!bytes.isEmpty() && opening.status != PictureStatus::TooLarge)
        QVERIFY2(reason.startsWith(QStringLiteral("Die Rohdatei kann nicht gelesen werden: ")),
                 qPrintable(reason));
    QVERIFY2(!reason.contains(kLibraryWords), qPrintable(reason));
    QVERIFY2(printed.isEmpty(), printed.constData());
}

// Through the command line as a user runs it: the big output is 60 % of the mosaic (not of
// the preview), upright; ORG is the raw file's bytes; stderr holds our messages alone, also
// for a TIFF whose private tag libtiff warns about and for a damaged raw photo.
void TestRaw::convertsFromTheMosaicAndCopiesTheRawBytes()
{
    const QString dng = makeDng("run/photo.dng", QSize(400, 300), 6);
    QVERIFY(runPython({"-c",
                       "import sys, numpy, tifffile; tifffile.imwrite(sys.argv[1], "
                       "numpy.full((30, 40, 3), 90, numpy.uint8), photometric='rgb', "
                       "extratags=[(65000, 's', 0, 'x', True)])",
                       path("run/private.tif")}));
    TestFiles::write(path("bad/cut.nef"), TestFiles::read(dng).left(400));
    const QString settings = path("pixwand.ini");
    TestFiles::write(settings, "[KONVERTDLG]\r\nCHECK_ZIP=0\r\n");

    const auto convert = [&](const QString &source, const QString &target, QString *printed) {
        QProcess run;
        run.setStandardInputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_dir.path());
        run.setProcessEnvironment(environment);
        run.start(TestFiles::pixwandBinary(),
                  {"convert", "--settings", settings, "--order", "name", "--existing", "keep",
                   "--target", target, source});
        const bool finished = run.waitForFinished(120000);
        *printed = QString::fromUtf8(run.readAllStandardError());
        return finished && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    };

    QString printed;
    QCOMPARE(convert(path("run"), path("web"), &printed), 0);
    const QImage big(path("web/big0.jpg"));
    QCOMPARE(big.size(), QSize(180, 240)); // 60 % of 300 x 400 upright
    QVERIFY(isUpright(big));
    QVERIFY(isUpright(QImage(path("web/pic0.jpg"))));
    QCOMPARE(TestFiles::read(path("web/orgpic0.jpg")), TestFiles::read(dng));
    QCOMPARE(QImage(path("web/big1.jpg")).size(), QSize(24, 18));
    for (const QString &line : printed.split(u'\n'))
        QVERIFY2(!line.contains(kLibraryWords), qPrintable(line));

    QVERIFY(convert(path("bad"), path("badweb"), &printed) != 0);
    QVERIFY2(printed.contains(QStringLiteral("Die Rohdatei kann nicht gelesen werden")),
             qPrintable(printed));
    for (const QString &line : printed.split(u'\n'))
        QVERIFY2(!line.contains(kLibraryWords), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestRaw)
#include "tst_raw.moc"
