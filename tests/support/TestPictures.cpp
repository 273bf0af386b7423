/*
 * Makes test pictures in memory and takes their bytes apart again. Pixels are drawn, turned into
 * their stored orientation and encoded by Qt; metadata is then spliced into the encoded bytes by
 * hand, and TestFiles puts the result on disk. The splicing relies on fixed positions: right
 * behind the two-byte start marker of a JPEG, right behind the header chunk of a PNG. Input that
 * does not fit a maker's checks ends in fail, which aborts, so makers have no error result to
 * test.
 */
#include "TestPictures.h"

#include "TestFiles.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace TestPictures {

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "TestPictures: %s\n", what);
    std::abort();
}

QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality -1 leaves the choice to the format's writer.
    writer.setQuality(quality);
    if (!writer.write(image))
        fail("cannot encode a test picture");
    return bytes;
}

// Positive angles turn clockwise, because y runs downwards in an image.
QImage rotated(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

void appendBigEndian16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// Writes the lowest size bytes, lowest first: 299 in three bytes becomes 2B 01 00.
void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// The CRC-32 that PNG chunks use, worked out bit by bit without a table.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // The subtraction gives a mask of all ones when the lowest bit is set and of zeros
        // otherwise, so the polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A RIFF chunk: four letters, the little-endian size, the data padded to even.
QByteArray riffChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(type, 4);
    appendLittleEndian(chunk, quint32(data.size()), 4);
    chunk.append(data);
    // The padding byte is not counted in the size field: 5 bytes of data give a size of 5 but a
    // chunk of 14 bytes.
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

// A simple WebP (one image chunk) made extended, so that it may carry an EXIF chunk.
QByteArray webpWithExif(const QByteArray &webp, QSize size, const QByteArray &exif)
{
    // Three letters are compared so that both the lossy "VP8 " and the lossless "VP8L" chunk pass.
    if (!webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP" || webp.mid(12, 3) != "VP8")
        fail("not a simple WebP");
    QByteArray header;
    header.append(char(0x08)); // EXIF present
    header.append(3, '\0');
    // The canvas sides are stored less one, in 24 bits: a width of 64 is written as 63.
    appendLittleEndian(header, quint32(size.width() - 1), 3);
    appendLittleEndian(header, quint32(size.height() - 1), 3);
    // Byte 12 is where the image chunk starts, behind "RIFF", the size and "WEBP". The chunk is
    // copied unchanged.
    const QByteArray body
            = "WEBP" + riffChunk("VP8X", header) + webp.mid(12) + riffChunk("EXIF", exif);
    QByteArray result("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, which is why body begins with
    // "WEBP".
    appendLittleEndian(result, quint32(body.size()), 4);
    return result + body;
}

QByteArray jpegWithProfile(const QByteArray &jpeg, const QByteArray &profile)
{
    // One APP2 segment holds up to 65519 bytes of profile; ours are far smaller.
    if (profile.size() > 65000)
        fail("test profile too big for one segment");
    // The two last bytes say segment 1 of 1. The length 14 is given because the text holds a zero
    // byte, at which a plain conversion would stop.
    const QByteArray body = QByteArray("ICC_PROFILE\0\x01\x01", 14) + profile;
    QByteArray segment("\xFF\xE2", 2);
    // A JPEG segment length counts its own two bytes but not the marker: a 500-byte profile gives
    // a body of 514 and a length of 516.
    appendBigEndian16(segment, int(body.size()) + 2);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

} // namespace

QImage imageOf(const Outcome<QImage> &outcome)
{
    return outcome ? *outcome : QImage();
}

Outcome<QImage> squareOf(const PictureFile &picture, const QRect &target)
{
    const QSize size = picture.size();
    const QSize needed = decodeSizeForSquare(size, target);
    // An empty size stops here, before the picture is decoded; a problem from the decoding itself
    // is handed on as it is.
    if (needed.isEmpty())
        return Problem::because(QStringLiteral("Ungültige Zielgröße"));
    const Outcome<QImage> decoded = picture.decode(needed);
    if (!decoded)
        return decoded.problem();
    return makeSquareImage(*decoded, size, target);
}

// Applies the inverse of what a viewer does. Only 6 and 8 differ from their own inverse: a viewer
// turns 6 by 90 degrees clockwise, so the stored picture is turned by 270. An upright 64x48
// picture is then stored as 48x64, with its top right corner at the top left. Numbers outside 2 to
// 8 leave the picture as it is.
QImage storedFor(const QImage &upright, int orientation)
{
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return rotated(upright, 180);
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return rotated(upright, 90).mirrored(true, false); // transpose
    case 6:
        return rotated(upright, 270);
    case 7:
        return rotated(upright, 90).mirrored(false, true); // transverse
    case 8:
        return rotated(upright, 90);
    default:
        return upright;
    }
}

QByteArray pictureStart()
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4);
}

// The right and lower quadrants take the odd pixel, so a width of 65 splits into 32 and 33. The
// four rectangles must cover the whole image, since a new QImage holds undefined pixels.
QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, quadrantColor(Quadrant::TopLeft));
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight,
                     quadrantColor(Quadrant::TopRight));
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight,
                     quadrantColor(Quadrant::BottomLeft));
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     quadrantColor(Quadrant::BottomRight));
    return image;
}

QColor quadrantColor(Quadrant quadrant)
{
    switch (quadrant) {
    case Quadrant::TopLeft:
        return QColor(255, 0, 0);
    case Quadrant::TopRight:
        return QColor(0, 255, 0);
    case Quadrant::BottomLeft:
        return QColor(0, 0, 255);
    case Quadrant::BottomRight:
        return QColor(255, 255, 255);
    }
    return QColor();
}

// Reads one pixel at the quarter points, far from the edges where JPEG compression mixes
// neighbouring colours. For the top right of a 64x48 picture that is (48, 12).
QColor sample(const QImage &image, Quadrant quadrant)
{
    const int x = (quadrant == Quadrant::TopLeft || quadrant == Quadrant::BottomLeft)
            ? image.width() / 4
            : image.width() * 3 / 4;
    const int y = (quadrant == Quadrant::TopLeft || quadrant == Quadrant::TopRight)
            ? image.height() / 4
            : image.height() * 3 / 4;
    return image.pixelColor(x, y);
}

// Alpha is not compared.
bool isNear(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
}

int largestDifference(const QImage &a, const QImage &b)
{
    // One common format keeps the pixel layouts from counting as a difference. Premultiplied, a
    // fully transparent pixel is all zeros, so a colour hidden under it does not count either.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    // The bounds come from the first picture alone; if that one is null, no pixel is compared and
    // the result is 0.
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

QImage flat(QSize size, const QColor &colour, const QColorSpace &space)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // This only tags the image: the pixel values stay those of colour and are not converted to
    // space.
    image.setColorSpace(space);
    return image;
}

// Markers come in file order, and one that occurs several times is listed several times.
QList<int> headerMarkers(const QByteArray &jpeg)
{
    QList<int> markers;
    for (const auto &segment : jpegParts(jpeg).segments)
        markers.append(segment.first);
    return markers;
}

int jpegFrameMarker(const QByteArray &jpeg)
{
    for (int marker : headerMarkers(jpeg)) {
        // C4, C8 and CC lie inside the range without starting a frame: they stand for Huffman
        // tables, a reserved code and arithmetic coding conditions.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
    }
    return -1;
}

JpegParts jpegParts(const QByteArray &jpeg)
{
    JpegParts parts;
    // Skips the start marker, which has no length field.
    qsizetype pos = 2;
    // Needs four bytes, the marker and its length. Anything that does not begin with 0xFF ends the
    // walk quietly, with the segments found so far.
    while (pos + 4 <= jpeg.size() && quint8(jpeg.at(pos)) == 0xFF) {
        const int code = quint8(jpeg.at(pos + 1));
        const int length = (quint8(jpeg.at(pos + 2)) << 8) | quint8(jpeg.at(pos + 3));
        // The length includes its own two bytes. A segment at 2 with length 16 has 14 bytes of
        // payload, from 6 to 19, and the next marker is at 20.
        parts.segments.append({code, jpeg.mid(pos + 4, length - 2)});
        pos += 2 + length;
        if (code == 0xDA) {
            // Takes the rest of the file, so the tables and headers between the scans of a
            // progressive JPEG are in it too.
            parts.scanData = jpeg.mid(pos);
            break;
        }
    }
    return parts;
}

bool hasStandardHuffmanTable(const QByteArray &jpeg)
{
    // The code counts by length of the four example tables (K.3): DC and AC, luminance and
    // chrominance. A table optimized for a picture practically never has one of them.
    static const QList<QByteArray> standard {
            QByteArray::fromHex("00010501010101010100000000000000"),
            QByteArray::fromHex("00030101010101010101010000000000"),
            QByteArray::fromHex("0002010303020403050504040000017d"),
            QByteArray::fromHex("00020102040403040705040400010277")};
    // Progressive files define tables before later scans too, so the whole file is read.
    qsizetype pos = 0;
    // Encoded scan data cannot produce this pair by chance, as a 0xFF there is followed by a
    // stuffed zero or a restart marker.
    while ((pos = jpeg.indexOf("\xFF\xC4", pos)) >= 0) {
        const int length = (quint8(jpeg.at(pos + 2)) << 8) | quint8(jpeg.at(pos + 3));
        qsizetype table = pos + 4;
        // One segment may hold several tables, each made of a class and number byte, 16 counts and
        // the symbols.
        while (table + 17 <= pos + 2 + length && table + 17 <= jpeg.size()) {
            const QByteArray counts = jpeg.mid(table + 1, 16);
            if (standard.contains(counts))
                return true;
            int symbols = 0;
            for (char count : counts)
                symbols += quint8(count);
            table += 17 + symbols;
        }
        pos += 2 + length;
    }
    return false;
}

// The result is 26 bytes long and has no "Exif" prefix, which a JPEG needs but the PNG and WebP
// chunks do without.
QByteArray exifBlock(int orientation)
{
    // TIFF header in big-endian order, one IFD with one SHORT entry, no next IFD.
    QByteArray exif("MM\0\x2A\0\0\0\x08", 8);
    appendBigEndian16(exif, 1); // entries
    appendBigEndian16(exif, 0x0112); // Orientation
    appendBigEndian16(exif, 3); // SHORT
    exif.append("\0\0\0\x01", 4); // count
    // A SHORT sits at the front of the four-byte value field, so orientation 6 is stored as 00 06
    // 00 00.
    appendBigEndian16(exif, orientation);
    exif.append("\0\0", 2); // padding of the value field
    exif.append("\0\0\0\0", 4); // no next IFD
    return exif;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifBlock(orientation);
    QByteArray segment("\xFF\xE1", 2);
    appendBigEndian16(segment, int(exif.size()) + 2);
    segment.append(exif);
    QByteArray result = jpeg;
    // Nothing is taken out: segments the JPEG already has follow behind the new one.
    result.insert(2, segment);
    return result;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray chunk;
    appendBigEndian32(chunk, quint32(data.size()));
    chunk.append(body);
    // The checksum covers the type and the data, while the length counts the data alone. An EXIF
    // block of 26 bytes has length 26 and a checksum over 30.
    appendBigEndian32(chunk, crc32(body));
    return chunk;
}

QByteArray withPngChunk(const QByteArray &png, const char *type, const QByteArray &data)
{
    // That makes 33 bytes: the signature, the length, type and checksum of the first chunk, and
    // its data. A chunk put here comes before the palette and the pixels, as a colour profile
    // must.
    constexpr qsizetype afterHeader = 8 + 12 + 13; // signature, IHDR
    if (!png.startsWith("\x89PNG") || png.mid(12, 4) != "IHDR")
        fail("not a PNG");
    return png.left(afterHeader) + pngChunk(type, data) + png.mid(afterHeader);
}

QByteArray orientedBytes(QSize uprightSize, int orientation, const char *format, int quality)
{
    const QImage stored = storedFor(quadrants(uprightSize), orientation);
    const QByteArray plain = encode(stored, format, quality);
    if (orientation == 1)
        return plain;
    const QByteArray name(format);
    if (name == "jpeg")
        return withExifOrientation(plain, orientation);
    if (name == "png")
        return withPngChunk(plain, "eXIf", exifBlock(orientation));
    if (name == "webp")
        return webpWithExif(plain, stored.size(), exifBlock(orientation));
    fail("no orientation for this format");
}

QByteArray withIccProfile(const QByteArray &picture, const QByteArray &profile)
{
    // Whatever does not start as a JPEG is treated as a PNG, and withPngChunk aborts if it is not
    // one.
    if (picture.startsWith("\xFF\xD8"))
        return jpegWithProfile(picture, profile);
    // iCCP: a name, its end, compression method 0, the zlib stream (qCompress minus its
    // four-byte size).
    const QByteArray data = QByteArray("test\0\0", 6) + qCompress(profile).mid(4);
    return withPngChunk(picture, "iCCP", data);
}

namespace {

// The CLUT's sampler: device (r, g, b) in, the Lab of sRGB (b, g, r) out.
cmsInt32Number swappedToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const cmsUInt16Number swapped[3] = {in[2], in[1], in[0]};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), swapped, out, 1);
    return TRUE;
}

} // namespace

// Fills a colour table by sampling a real sRGB to Lab transform with swapped channels, wraps it in
// a pipeline and saves that as the AToB0 tag of an input profile.
QByteArray swappingLutProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsPipeline *pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    // 17 points per channel make 17 x 17 x 17 = 4913 entries.
    cmsStage *table = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsToneCurve *identity = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve *curves[3] = {identity, identity, identity};
    // A-curves, table, B-curves: the shape of a lutAtoBType tag.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    // The transform is used only while the table is sampled here; the finished profile holds plain
    // numbers.
    cmsStageSampleCLut16bit(table, swappedToLab, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "red and blue swapped");
    const bool written = cmsWriteTag(profile, cmsSigProfileDescriptionTag, description)
            && cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ())
            && cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // Without a buffer the call only reports the size needed; the second call fills the buffer.
    if (written && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    // cmsWriteTag stores copies, so the description and the pipeline are still ours to free. The
    // stages belong to the pipeline and go with it, and the one curve is freed once although it
    // was used three times per stage.
    cmsMLUfree(description);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(identity);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    if (bytes.isEmpty())
        fail("cannot make the table-based profile");
    return bytes;
}

// Qt writes BMP rows from the bottom up. Flipping the picture first puts its top row first in the
// file, and the negative height tells a reader so; one without the other would show it upside
// down.
QByteArray topDownBmp(const QImage &image)
{
    QByteArray bmp
            = encode(image.convertToFormat(QImage::Format_RGB32).mirrored(false, true), "bmp");
    const qint32 height = -image.height();
    for (int i = 0; i < 4; ++i)
        bmp[22 + i] = char((quint32(height) >> (8 * i)) & 0xFF);
    return bmp;
}

QByteArray withDeclaredSize(const QByteArray &jpeg, QSize declared)
{
    QByteArray result = jpeg;
    // The bound keeps the last byte written, i + 8, inside the array.
    for (qsizetype i = 2; i + 9 < result.size(); ++i) {
        const auto code = static_cast<unsigned char>(result.at(i + 1));
        if (static_cast<unsigned char>(result.at(i)) == 0xFF && code >= 0xC0 && code <= 0xC2) {
            // marker, length (2), precision (1), height (2), width (2)
            result[i + 5] = char((declared.height() >> 8) & 0xFF);
            result[i + 6] = char(declared.height() & 0xFF);
            result[i + 7] = char((declared.width() >> 8) & 0xFF);
            result[i + 8] = char(declared.width() & 0xFF);
            return result;
        }
    }
    fail("no frame header in the test JPEG");
}

QByteArray jpegBytes(QSize uprightSize, int orientation, int quality)
{
    const QByteArray plain
            = encode(storedFor(quadrants(uprightSize), orientation), "jpeg", quality);
    return orientation == 1 ? plain : withExifOrientation(plain, orientation);
}

void writeJpeg(const QString &path, QSize uprightSize, int orientation, int quality)
{
    TestFiles::write(path, jpegBytes(uprightSize, orientation, quality));
}

void writeImage(const QString &path, const QImage &image, const char *format)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    TestFiles::write(path, encode(image, format ? format : suffix.constData()));
}

void writePng(const QString &path, QSize size, bool alpha)
{
    QImage image = quadrants(size).convertToFormat(QImage::Format_ARGB32);
    if (alpha) {
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(255, 255, 255, 0));
    }
    writeImage(path, image, "png");
}

void writePng16(const QString &path, QSize size)
{
    // The 64-bit format makes Qt write 16 bits per channel. The values are widened from 8 bits,
    // 255 becoming 65535.
    writeImage(path, quadrants(size).convertToFormat(QImage::Format_RGBX64), "png");
}

void writeJpegWithProfile(const QString &path, QSize size, const QColor &color,
                          const QColorSpace &space)
{
    TestFiles::write(path, encode(flat(size, color, space), "jpeg", 95));
}

void writeBandedJpeg(const QString &path, QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The painter is a temporary that ends with this statement, so the image is free again before
    // it is encoded. At a height of 48 the band covers rows 16 to 31.
    QPainter(&image).fillRect(0, size.height() / 3, size.width(), size.height() / 3,
                              colour.darker());
    TestFiles::write(path, encode(image, "jpeg", 90));
}

QStringList writeJpegs(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        paths << QDir(folder).filePath(name);
        writeBandedJpeg(paths.last());
    }
    return paths;
}

void makePicture(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, QColor(250, 200, 40));
    painter.fillRect(image.rect(), gradient);
    // The bar is 8 pixels high whatever the size; at 400x300 it starts at (100, 75) and is 200
    // wide.
    painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, 8), Qt::red);
    // Ends the painting before the image is read for encoding.
    painter.end();
    writeImage(path, image);
}

// A count of 0 gives an empty list and writes nothing.
QStringList makePictures(const QString &folder, int count, QSize size)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("%1/p%2.jpg").arg(folder).arg(i);
        makePicture(paths.last(), size);
    }
    return paths;
}

} // namespace TestPictures
