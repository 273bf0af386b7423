/*
 * Checks PictureFile in its two steps: open reads the header and yields either a file or a status
 * with a reason, and decode then produces upright pixels at least as large as a minimum size.
 * Between the two, decodedSizeFor and decodeBytesFor foretell the size and memory of a decode, and
 * the tests hold the size against the real result. Pictures are mostly written on the spot with a
 * known colour in each quadrant, so a wrong turn, mirroring or channel order shows in a few
 * samples.
 */
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/PictureFile.h"
#include "imaging/Resampling.h"

#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

using namespace TestPictures;

// Lets PictureStatus travel through QVariant, which the status column of refusesBadFilesAtOpen
// needs.
Q_DECLARE_METATYPE(PictureStatus)

class TestPictureFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there, so both names must change together.
    void decodesEveryOrientationUpright_data();
    void decodesEveryOrientationUpright();
    void shrinksJpegWhileDecoding_data();
    void shrinksJpegWhileDecoding();
    void shrinksWebpWhileDecoding_data();
    void shrinksWebpWhileDecoding();
    void scalesPngWhileReading_data();
    void scalesPngWhileReading();
    void readsInterlacedPngByRows_data();
    void readsInterlacedPngByRows();
    void readsCommonFormats_data();
    void readsCommonFormats();
    void refusesBadFilesAtOpen_data();
    void refusesBadFilesAtOpen();
    void refusesDamagedJpegAtDecode_data();
    void refusesDamagedJpegAtDecode();
    void refusesFileChangedSinceOpen();
    void decodesPictureBeyondQtDefaultLimit();
    void decodesInSRgb();
    void turnsPngAndWebpByTheirExif_data();
    void turnsPngAndWebpByTheirExif();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // One directory serves the whole run. Tests with a fixed file name, such as shrink.jpg,
    // overwrite it from row to row, so a picture opened in one row must not be used in the next.
    QTemporaryDir m_dir;
};

void TestPictureFile::decodesEveryOrientationUpright_data()
{
    QTest::addColumn<int>("orientation");
    // The range covers the eight values EXIF defines: 1 is upright, 2 to 4 keep width and height,
    // and 5 to 8 swap them.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

void TestPictureFile::decodesEveryOrientationUpright()
{
    QFETCH(int, orientation);
    const QSize upright(96, 64);
    const QString file = path(QStringLiteral("o%1.jpg").arg(orientation));
    writeJpeg(file, upright, orientation);

    const PictureOpening opening = PictureFile::open(file);
    // A reference into opening, which therefore has to stay alive as long as picture is used.
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    QCOMPARE(picture->size(), upright);
    // For orientations 5 to 8 the file holds 64 x 96 and only size() reports the upright 96 x 64.
    QCOMPARE(picture->storedSize(), orientation >= 5 ? upright.transposed() : upright);

    // The default QSize() counts as empty and asks for the full picture. 12 x 8 is exactly an
    // eighth of 96 x 64, so the same quadrants are also checked on a decode that was shrunk.
    for (QSize minimum : {QSize(), QSize(12, 8)}) {
        const Outcome<QImage> decoded = picture->decode(minimum);
        const QImage image = imageOf(decoded);
        QVERIFY2(!image.isNull(), qPrintable(decoded.reason()));
        QCOMPARE(image.size(), minimum.isEmpty() ? upright : minimum);
        for (Quadrant q : kQuadrants)
            QVERIFY2(isNear(sample(image, q), quadrantColor(q)),
                     qPrintable(QStringLiteral("quadrant %1 is %2")
                                        .arg(int(q))
                                        .arg(sample(image, q).name())));
    }
}

void TestPictureFile::shrinksJpegWhileDecoding_data()
{
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected");
    // The expected size is the smallest of full, half, quarter and eighth that still covers the
    // minimum in both directions. 800 x 600 gives exactly 100 x 75 at an eighth.
    QTest::newRow("eighth") << QSize(800, 600) << 1 << QSize(100, 75) << QSize(100, 75);
    QTest::newRow("one pixel more needs a quarter")
            << QSize(800, 600) << 1 << QSize(101, 75) << QSize(200, 150);
    // 300 of 800 columns would be three eighths, but a quarter gives only 200 and the next step is
    // a half, 400 x 300.
    QTest::newRow("three eighths needed: a half, the next power of two")
            << QSize(800, 600) << 1 << QSize(300, 10) << QSize(400, 300);
    QTest::newRow("five eighths needed: the whole picture")
            << QSize(800, 600) << 1 << QSize(500, 10) << QSize(800, 600);
    // Orientation 6 stores these pixels as 800 x 600, so a minimum compared with the stored sides,
    // without turning it first, would be measured against the wrong ones.
    QTest::newRow("rotated: minimum is upright")
            << QSize(600, 800) << 6 << QSize(75, 100) << QSize(75, 100);
    // An eighth would be 75 x 100: wide enough for 10 but one row short of 101, hence a quarter.
    QTest::newRow("rotated: the upright height decides")
            << QSize(600, 800) << 8 << QSize(10, 101) << QSize(150, 200);
    // 801 / 8 and 601 / 8 leave a remainder that is dropped, giving 100 x 75.
    QTest::newRow("odd size rounds down")
            << QSize(801, 601) << 1 << QSize(90, 70) << QSize(100, 75);
    // A minimum the picture cannot reach is no error, and nothing is enlarged.
    QTest::newRow("larger than the picture: full size")
            << QSize(800, 600) << 1 << QSize(2000, 10) << QSize(800, 600);
}

void TestPictureFile::shrinksJpegWhileDecoding()
{
    QFETCH(QSize, upright);
    QFETCH(int, orientation);
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);
    const QString file = path("shrink.jpg");
    writeJpeg(file, upright, orientation);
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    // Asked before decoding: the foretold size must be the one decode really delivers below.
    QCOMPARE(picture->decodedSizeFor(minimum), expected);
    const QImage image = imageOf(picture->decode(minimum));
    QCOMPARE(image.size(), expected);
    // A picture left lying on its side would bring another quadrant into this corner, even where
    // the size happens to fit.
    QVERIFY(isNear(sample(image, Quadrant::TopRight), quadrantColor(Quadrant::TopRight)));
}

void TestPictureFile::shrinksWebpWhileDecoding_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("expected");
    // Quality 100 makes Qt's WebP writer store without loss. Both kinds get the same sizes and
    // differ in the memory expected by the test.
    for (int quality : {80, 100}) {
        const char *kind = quality == 100 ? "lossless" : "lossy";
        QTest::addRow("%s, a quarter", kind) << quality << 1 << QSize(750, 500) << QSize(750, 500);
        QTest::addRow("%s, one pixel more needs a half", kind)
                << quality << 1 << QSize(751, 500) << QSize(1500, 1000);
        // The stored picture is 2000 x 3000 here, yet minimum and result are both given upright.
        QTest::addRow("%s, turned by its EXIF", kind)
                << quality << 6 << QSize(750, 500) << QSize(750, 500);
        QTest::addRow("%s, no minimum: full size", kind)
                << quality << 8 << QSize() << QSize(3000, 2000);
    }
}

void TestPictureFile::shrinksWebpWhileDecoding()
{
    QFETCH(int, quality);
    QFETCH(int, orientation);
    QFETCH(QSize, minimum);
    QFETCH(QSize, expected);
    // WebP support is a separate Qt plugin. Where it is absent the row is skipped instead of
    // failing.
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        QSKIP("Qt has no WebP plugin here");
    const QSize upright(3000, 2000);
    const QString file = path("shrink.webp");
    TestFiles::write(file, orientedBytes(upright, orientation, "webp", quality));
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    QCOMPARE(picture->size(), upright);
    QCOMPARE(picture->decodedSizeFor(minimum), expected);
    // The budget counts the shrunk picture, and what libwebp holds whole beside it: a lossless
    // picture, decoded whole at four bytes a pixel before it is scaled.
    const qint64 full = qint64(upright.width()) * upright.height() * 4;
    // Counted in 64 bits and at four bytes a pixel, as full is. The quarter, 750 x 500, comes to
    // 1,500,000 bytes.
    const qint64 decoded = qint64(expected.width()) * expected.height() * 4;
    // Lossless, the quarter costs 1,500,000 + 24,000,000 bytes and lossy only the first part.
    // Without a minimum the lossless picture is counted twice, 48,000,000 bytes, since the sum
    // does not depend on whether anything shrinks.
    QCOMPARE(picture->decodeBytesFor(minimum), quality == 100 ? decoded + full : decoded);
    const Outcome<QImage> decode = picture->decode(minimum);
    const QImage image = imageOf(decode);
    QVERIFY2(!image.isNull(), qPrintable(decode.reason()));
    QCOMPARE(image.size(), expected);
    for (Quadrant q : kQuadrants)
        QVERIFY2(isNear(sample(image, q), quadrantColor(q), 40),
                 qPrintable(QStringLiteral("quadrant %1 is %2")
                                    .arg(int(q))
                                    .arg(sample(image, q).name())));
}

namespace {

// Fine detail in every channel and in alpha, so that a filter or a channel order gone wrong
// shows at almost every pixel.
QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The masks make the values wrap, so neighbours differ across the whole picture. At (10, 20)
    // red is 70, green 100, blue 200 and alpha 225. Alpha stays between 128 and 255, so no pixel
    // is fully transparent.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                    x, y,
                    qRgba((x * 7) & 255, (y * 5) & 255, (x * y) & 255, 255 - ((x + y) & 127)));
    }
    return image;
}

// A PNG of image's pixels written by libpng (Qt writes neither interlaced nor 16-bit RGB):
// RGB or RGBA, 8 or 16 bits a channel (the low byte of a 16-bit sample varies with the
// place, so that its scaling to 8 bits matters), interlaced or not.
QByteArray pngOf(const QImage &image, bool sixteenBits, bool alpha, bool interlaced)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns zero on the way in. When libpng reports an error it comes back here with
    // another value, and the caller gets an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    // libpng takes a plain function pointer, so the lambda can capture nothing and finds the byte
    // array through the io pointer handed over here. The data lands in memory, so the last
    // argument, the flush function, can be null.
    png_set_write_fn(
            png, &bytes,
            [](png_structp writer, png_bytep data, size_t length) {
                static_cast<QByteArray *>(png_get_io_ptr(writer))
                        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
            },
            nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()),
                 sixteenBits ? 16 : 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int channels = alpha ? 4 : 3;
    const int sampleBytes = sixteenBits ? 2 : 1;
    // Sized before the loop, so that the row vectors stay in place while pointers into them are
    // collected.
    std::vector<std::vector<png_byte>> rows(size_t(image.height()));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<png_byte> &row = rows[size_t(y)];
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int samples[] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
            for (int c = 0; c < channels; ++c) {
                // PNG stores 16-bit samples with the high byte first, so the colour goes in before
                // the low byte. Red at (1, 1) of the pattern is 7 and its low byte 13 + 7 = 20,
                // which makes the sample 7 * 256 + 20 = 1812.
                row.push_back(png_byte(samples[c]));
                if (sampleBytes == 2)
                    row.push_back(png_byte((x * 13 + y * 7 + c * 61) & 255));
            }
        }
        // Taken only after the row is filled, because push_back may move its storage and leave an
        // earlier pointer dangling.
        rowPointers.push_back(row.data());
    }
    png_write_info(png, info);
    // Needs the pointers to all rows at once: for an interlaced file png_write_image goes over
    // them in seven passes.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace

void TestPictureFile::scalesPngWhileReading_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QByteArray>("chunk"); // added before the pixels
    QTest::addColumn<QSize>("expected"); // for at least 100 x 50 of 301 x 201
    // An empty chunk leaves the file as Qt wrote it.
    const QByteArray none;
    // The smallest size of the picture's shape that covers 100 x 50.
    const QSize scaled(100, 67);
    // The width decides: 100 of 301 columns leave 66.8 of 201 rows, rounded up to 67. The height
    // alone would be content with 75 x 50.
    QTest::newRow("RGB") << QImage::Format_RGB32 << none << scaled;
    QTest::newRow("RGBA") << QImage::Format_ARGB32 << none << scaled;
    QTest::newRow("palette") << QImage::Format_Indexed8 << none << scaled;
    QTest::newRow("grey") << QImage::Format_Grayscale8 << none << scaled;
    QTest::newRow("16 bits with alpha") << QImage::Format_RGBA64 << none << scaled;
    // Qt turns a gamma of 1.0 into a colour space; such a file is decoded whole by Qt.
    QTest::newRow("gamma only") << QImage::Format_RGB32 << QByteArray("gAMA\0\x01\x86\xa0", 8)
                                << QSize(301, 201);
}

// Scaled while it is read, a PNG must come out as Qt's whole decode scaled by the same filter,
// and the budget must count what the decode holds: the scaled picture, or the whole one.
void TestPictureFile::scalesPngWhileReading()
{
    QFETCH(QImage::Format, format);
    QFETCH(QByteArray, chunk);
    QFETCH(QSize, expected);
    const QString file = path("rows.png");
    writeImage(file, patterned(QSize(301, 201)).convertToFormat(format), "png");
    // The first four bytes of the column name the chunk type and the rest is its data, for gAMA
    // another four bytes.
    if (!chunk.isEmpty())
        TestFiles::write(
                file, withPngChunk(TestFiles::read(file), chunk.left(4).constData(), chunk.mid(4)));
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    QCOMPARE(picture->decodedSizeFor(QSize(100, 50)), expected);
    // Four bytes a pixel whatever the format in the file: 26,800 bytes for 100 x 67, and 242,004
    // when the picture is decoded whole.
    QCOMPARE(picture->decodeBytesFor(QSize(100, 50)),
             qint64(expected.width()) * expected.height() * 4);
    // A minimum as wide as the picture leaves nothing to scale, even though 10 rows would do for
    // the height.
    QCOMPARE(picture->decodedSizeFor(QSize(301, 10)), QSize(301, 201));
    const Outcome<QImage> decoded = picture->decode(QSize(100, 50));
    const QImage image = imageOf(decoded);
    QVERIFY2(!image.isNull(), qPrintable(decoded.reason()));
    QCOMPARE(image.size(), expected);
    // Colours are made sRGB after the scaling, as for every decode.
    const QImage whole = QImageReader(file).read();
    QImage reference = resampleLanczos(whole, whole.rect(), expected);
    if (reference.colorSpace().isValid())
        reference.convertToColorSpace(QColorSpace::SRgb);
    // Pixels scaled row by row may round a little differently from those scaled out of a whole
    // picture, so a small difference is allowed.
    QCOMPARE_LE(largestDifference(image, reference), 2);

    // Cut in the middle of its pixels, the file fails at the decode, not with a grey bottom.
    const QByteArray bytes = TestFiles::read(file);
    // The header lies in the part that is kept, so open still succeeds and the loss can only come
    // out in decode.
    TestFiles::write(file, bytes.left(bytes.size() * 2 / 3));
    const auto cut = PictureFile::open(file).file;
    QVERIFY(cut);
    const Outcome<QImage> cutDecoded = cut->decode(QSize(100, 50));
    QVERIFY(imageOf(cutDecoded).isNull());
    QVERIFY(!cutDecoded.reason().isEmpty());
}

void TestPictureFile::readsInterlacedPngByRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sixteenBits");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("16 bits with alpha") << QSize(301, 201) << true << true << QSize(100, 50);
    QTest::newRow("16 bits") << QSize(301, 201) << true << false << QSize(100, 50);
    QTest::newRow("8 bits with alpha") << QSize(200, 301) << false << true << QSize(50, 100);
    // Pictures so small that some of the seven passes hold no pixel at all.
    QTest::newRow("3 x 9") << QSize(3, 9) << true << true << QSize(1, 1);
    // Two rows leave the third pass empty, as it starts at the fifth row.
    QTest::newRow("9 x 2") << QSize(9, 2) << false << false << QSize(1, 1);
    // Just large enough for a pixel in each pass: the second begins at the fifth column and the
    // third at the fifth row.
    QTest::newRow("5 x 5") << QSize(5, 5) << true << false << QSize(2, 2);
}

// An interlaced PNG is scaled while it is read like any other, holding only its even rows
// (libpng's interlacing needs more than a row): the same pixels as the picture stored plainly,
// and the budget counts the rows held beside the output.
void TestPictureFile::readsInterlacedPngByRows()
{
    QFETCH(QSize, size);
    QFETCH(bool, sixteenBits);
    QFETCH(bool, alpha);
    QFETCH(QSize, minimum);
    const QImage pixels = patterned(size);
    TestFiles::write(path("plain.png"), pngOf(pixels, sixteenBits, alpha, false));
    TestFiles::write(path("interlaced.png"), pngOf(pixels, sixteenBits, alpha, true));
    const auto plain = PictureFile::open(path("plain.png")).file;
    const auto interlaced = PictureFile::open(path("interlaced.png")).file;
    QVERIFY(plain && interlaced);
    const QSize decoded = plain->decodedSizeFor(minimum);
    // Makes sure the row really scales. A picture decoded at full size would not exercise the path
    // this test is about.
    QVERIFY(decoded.width() < size.width() && decoded.height() < size.height());
    QCOMPARE(interlaced->decodedSizeFor(minimum), decoded);
    // The last pass delivers the odd rows complete, so only the others, gathered over several
    // passes, have to be kept. Of 201 rows that is 101, and 101 * 301 * 4 = 121,604 bytes. Files
    // with 16 bits or without alpha are counted at four bytes a pixel too.
    const qint64 evenRows = (size.height() + 1) / 2 * qint64(size.width()) * 4;
    QCOMPARE(interlaced->decodeBytesFor(minimum), plain->decodeBytesFor(minimum) + evenRows);

    const Outcome<QImage> fromPlain = plain->decode(minimum);
    const Outcome<QImage> fromInterlaced = interlaced->decode(minimum);
    // Both outcomes must hold an image before they are dereferenced below.
    QVERIFY2(fromPlain, qPrintable(fromPlain.reason()));
    QVERIFY2(fromInterlaced, qPrintable(fromInterlaced.reason()));
    QCOMPARE(fromInterlaced->size(), decoded);
    // Exact equality, unlike the comparison with Qt's decode in scalesPngWhileReading: interlacing
    // changes the order of the pixels in the file, not their values.
    QCOMPARE(*fromInterlaced, *fromPlain);

    // Cut in its last pass, it fails at the decode.
    const QByteArray bytes = TestFiles::read(path("interlaced.png"));
    TestFiles::write(path("cut.png"), bytes.left(bytes.size() * 3 / 4));
    const auto cut = PictureFile::open(path("cut.png")).file;
    QVERIFY(cut);
    QVERIFY(!cut->decode(minimum));
}

void TestPictureFile::readsCommonFormats_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"png", "gif", "bmp", "tiff", "webp", "heic"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestPictureFile::readsCommonFormats()
{
    QFETCH(QString, format);
    // The extension lies on purpose: the content decides, as it does for the user's files.
    const QString file = path("picture-" + format + ".jpg");
    if (format == "gif") { // Qt reads GIF but cannot write it
        // The fixture folder comes from the environment. If the file yields no bytes, the row
        // fails and names the path that was tried.
        const QString fixture = qEnvironmentVariable("PIXWAND_TEST_DATA") + "/quadrants.gif";
        const QByteArray gif = TestFiles::read(fixture);
        QVERIFY2(!gif.isEmpty(), qPrintable(fixture));
        TestFiles::write(file, gif);
    } else if (QImageWriter::supportedImageFormats().contains(format.toLatin1())) {
        writeImage(file, quadrants(QSize(40, 30)), format.toLatin1().constData());
    } else {
        QSKIP("Qt has no plugin for this format here");
    }
    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    // The format reported is the one found in the content, although the name ends in .jpg.
    QCOMPARE(picture->format(), format.toLatin1());
    QCOMPARE(picture->size(), QSize(40, 30));
    // A WebP quarter would be only 7 rows high, so a half, 20 x 15, is the smallest that covers 10
    // x 10. For PNG the height decides: 10 of 30 rows leave 13.3 columns, rounded up to 14.
    const QImage image = imageOf(picture->decode(QSize(10, 10)));
    // WebP shrinks while decoding, to a quarter (a half would be 10 x 7); PNG is scaled while
    // read to the smallest size of its shape that covers 10 x 10; the others come whole.
    QCOMPARE(image.size(),
             format == "webp"          ? QSize(20, 15)
                     : format == "png" ? QSize(14, 10)
                                       : QSize(40, 30));
    for (Quadrant q : kQuadrants)
        QVERIFY(isNear(sample(image, q), quadrantColor(q), 40));
}

void TestPictureFile::refusesBadFilesAtOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureStatus>("status");
    const QByteArray jpeg = jpegBytes(QSize(64, 48));
    const QByteArray text("Hallo, kein Bild.\n");
    // Without a picture's first bytes, the name tells a damaged picture from folder junk.
    QTest::newRow("text named .jpg") << "bad.jpg" << text << PictureStatus::Damaged;
    // The extension counts in capitals as well.
    QTest::newRow("text named .HEIC") << "bad.HEIC" << text << PictureStatus::Damaged;
    // Only the last extension counts, so the .jpg in the middle does not make this a damaged
    // picture.
    QTest::newRow("text named .jpg.txt") << "bad.jpg.txt" << text << PictureStatus::NoPicture;
    QTest::newRow("text named desktop.ini") << "desktop.ini" << text << PictureStatus::NoPicture;
    QTest::newRow("empty file") << "bad.jpg" << QByteArray() << PictureStatus::Damaged;
    QTest::newRow("empty .webp") << "bad.webp" << QByteArray() << PictureStatus::Damaged;
    QTest::newRow("empty .nomedia") << ".nomedia" << QByteArray() << PictureStatus::NoPicture;
    QTest::newRow("empty Thumbs.db") << "Thumbs.db" << QByteArray() << PictureStatus::NoPicture;
    // With a picture's first bytes the name does not count.
    QTest::newRow("header cut short, named .txt")
            << "bad.txt" << jpeg.left(40) << PictureStatus::Damaged;
    QTest::newRow("header cut short") << "bad.jpg" << jpeg.left(40) << PictureStatus::Damaged;
    // Only the size in the header is changed and the file stays small. The refusal has to come
    // from the 400 million pixels declared, before memory for them is requested.
    QTest::newRow("declares 20000 x 20000")
            << "bad.jpg" << withDeclaredSize(jpeg, QSize(20000, 20000)) << PictureStatus::TooLarge;
    // At four bytes a pixel this makes 1,073,676,288 bytes, 65,536 short of 1 GiB, and is already
    // too large.
    QTest::newRow("declares 16384 x 16383")
            << "bad.jpg" << withDeclaredSize(jpeg, QSize(16384, 16383)) << PictureStatus::TooLarge;
    // Beyond what libjpeg takes at all: Qt's reader refuses it before its size is asked.
    QTest::newRow("declares 65535 x 65535")
            << "bad.jpg" << withDeclaredSize(jpeg, QSize(65535, 65535)) << PictureStatus::Damaged;
}

void TestPictureFile::refusesBadFilesAtOpen()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(PictureStatus, status);
    const QString file = path(name);
    TestFiles::write(file, bytes);
    const PictureOpening opening = PictureFile::open(file);
    // A refusal carries no file, but it does carry a status and a reason to show.
    QVERIFY(!opening.file);
    QCOMPARE(opening.status, status);
    QVERIFY(!opening.reason.isEmpty());
    // No test creates this name. A file that cannot be read at all is Unreadable and not Damaged,
    // although its extension is that of a picture.
    const PictureOpening missing = PictureFile::open(path("does-not-exist.jpg"));
    QVERIFY(!missing.file);
    QCOMPARE(missing.status, PictureStatus::Unreadable);
}

void TestPictureFile::refusesDamagedJpegAtDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    QImage picture = quadrants(QSize(400, 300));
    QByteArray progressive;
    {
        // The inner block ends the writer and the buffer before the bytes are used in the rows
        // below.
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(picture));
    }
    const QByteArray baseline = jpegBytes(QSize(400, 300), 6);
    QTest::newRow("whole") << baseline << true;
    // Bytes after the end marker do not belong to the picture and must not make it count as
    // damaged.
    QTest::newRow("data appended after the end, as phones do")
            << baseline + QByteArray(5000, '\x42') << true;
    QTest::newRow("whole progressive") << progressive << true;
    QTest::newRow("cut in the middle") << baseline.left(baseline.size() * 6 / 10) << false;
    // The end marker is the last two bytes, so here the picture data itself is complete and the
    // file is refused all the same.
    QTest::newRow("end marker missing") << baseline.chopped(2) << false;
    // A progressive file stores the whole area coarsely first and refines it in later scans. Cut
    // short, it could still give a full but blurred picture, so a missing bottom part is no sign
    // to rely on.
    QTest::newRow("progressive cut") << progressive.left(progressive.size() * 6 / 10) << false;
}

void TestPictureFile::refusesDamagedJpegAtDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    const QString file = path("damaged.jpg");
    TestFiles::write(file, bytes);
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture); // the header is whole
    const Outcome<QImage> decoded = picture->decode(QSize());
    const QImage image = imageOf(decoded);
    QCOMPARE(!image.isNull(), decodes);
    // The reason is empty exactly when there is an image, so a caller may test either.
    QCOMPARE(decoded.reason().isEmpty(), decodes);
}

void TestPictureFile::refusesFileChangedSinceOpen()
{
    const QString file = path("changing.jpg");
    writeJpeg(file, QSize(64, 48));
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    // The same path now declares 30000 x 30000, or 3.6 billion bytes at four a pixel, where open
    // saw 64 x 48. What was learned at open no longer holds, and decode has to fail with a reason.
    TestFiles::write(file, withDeclaredSize(jpegBytes(QSize(64, 48)), QSize(30000, 30000)));
    const Outcome<QImage> decoded = picture->decode(QSize());
    QVERIFY(imageOf(decoded).isNull());
    QVERIFY(!decoded.reason().isEmpty());
}

void TestPictureFile::decodesPictureBeyondQtDefaultLimit()
{
    // 7000 x 5000 at 4 bytes a pixel needs 140 MB, more than Qt allows unless told.
    const QString file = path("big.jpg");
    {
        // Kept in an inner block so that these 140 MB are released before the decode needs as much
        // again.
        QImage big(7000, 5000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        writeImage(file, big, "jpeg");
    }
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    // Nothing in this test raises Qt's limit, so the decode has to get past it by itself.
    QCOMPARE(imageOf(picture->decode(QSize())).size(), QSize(7000, 5000));
}

void TestPictureFile::decodesInSRgb()
{
    const QString file = path("p3.jpg");
    const QColor p3Colour(200, 40, 40);
    writeJpegWithProfile(file, QSize(32, 32), p3Colour, QColorSpace(QColorSpace::DisplayP3));
    const auto picture = PictureFile::open(file).file;
    QVERIFY(picture);
    const QImage image = imageOf(picture->decode(QSize(8, 8)));
    QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The expected colour comes from Qt's own conversion of a single pixel with the same profile.
    // In sRGB the red turns out clearly stronger than 200, so pixels that merely got a new label
    // without being converted would miss the tolerance of 6.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.fill(p3Colour);
    probe.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QColor expected = probe.convertedToColorSpace(QColorSpace::SRgb).pixelColor(0, 0);
    QVERIFY2(isNear(image.pixelColor(4, 4), expected, 6),
             qPrintable(image.pixelColor(4, 4).name() + " vs " + expected.name()));
}

void TestPictureFile::turnsPngAndWebpByTheirExif_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("orientation");
    for (const char *format : {"png", "webp"})
        for (int orientation : {2, 3, 5, 6, 7, 8})
            QTest::addRow("%s, orientation %d", format, orientation)
                    << QByteArray(format) << orientation;
}

void TestPictureFile::turnsPngAndWebpByTheirExif()
{
    QFETCH(QByteArray, format);
    QFETCH(int, orientation);
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("Qt has no plugin for this format here");
    // The sides differ, so a missing quarter turn shows in the size for orientations 5 to 8.
    // Orientations 2 and 3 keep the size, and there only the quadrants can tell.
    const QSize upright(48, 32);
    const QString file = path("oriented." + QString::fromLatin1(format));
    TestFiles::write(file, orientedBytes(upright, orientation, format.constData()));
    const PictureOpening opening = PictureFile::open(file);
    const auto &picture = opening.file;
    QVERIFY2(picture, qPrintable(opening.reason));
    QCOMPARE(picture->size(), upright);
    const QImage image = imageOf(picture->decode(QSize()));
    QCOMPARE(image.size(), upright);
    for (Quadrant q : kQuadrants)
        QVERIFY2(isNear(sample(image, q), quadrantColor(q), 40),
                 qPrintable(QStringLiteral("quadrant %1 is %2")
                                    .arg(int(q))
                                    .arg(sample(image, q).name())));
}

// Runs without a GUI application, so no display is needed; QImage works without one. The moc
// include after it is required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
