#include "TestPictures.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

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
    writer.setQuality(quality);
    if (!writer.write(image))
        fail("cannot encode a test picture");
    return bytes;
}

QImage rotated(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

void appendBigEndian16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

} // namespace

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

QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, quadrantColor(TopLeft));
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, quadrantColor(TopRight));
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight,
                     quadrantColor(BottomLeft));
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     quadrantColor(BottomRight));
    return image;
}

QColor quadrantColor(Quadrant quadrant)
{
    switch (quadrant) {
    case TopLeft:
        return QColor(255, 0, 0);
    case TopRight:
        return QColor(0, 255, 0);
    case BottomLeft:
        return QColor(0, 0, 255);
    case BottomRight:
        return QColor(255, 255, 255);
    }
    return QColor();
}

QColor sample(const QImage &image, Quadrant quadrant)
{
    const int x = (quadrant == TopLeft || quadrant == BottomLeft) ? image.width() / 4
                                                                  : image.width() * 3 / 4;
    const int y = (quadrant == TopLeft || quadrant == TopRight) ? image.height() / 4
                                                                : image.height() * 3 / 4;
    return image.pixelColor(x, y);
}

bool isNear(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    // TIFF header in big-endian order, one IFD with one SHORT entry, no next IFD.
    QByteArray exif("Exif\0\0", 6);
    exif.append("MM\0\x2A\0\0\0\x08", 8);
    appendBigEndian16(exif, 1); // entries
    appendBigEndian16(exif, 0x0112); // Orientation
    appendBigEndian16(exif, 3); // SHORT
    exif.append("\0\0\0\x01", 4); // count
    appendBigEndian16(exif, orientation);
    exif.append("\0\0", 2); // padding of the value field
    exif.append("\0\0\0\0", 4); // no next IFD
    QByteArray segment("\xFF\xE1", 2);
    appendBigEndian16(segment, int(exif.size()) + 2);
    segment.append(exif);
    QByteArray result = jpeg;
    result.insert(2, segment);
    return result;
}

QByteArray withDeclaredSize(const QByteArray &jpeg, QSize declared)
{
    QByteArray result = jpeg;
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
    writeImage(path, quadrants(size).convertToFormat(QImage::Format_RGBX64), "png");
}

void writeJpegWithProfile(const QString &path, QSize size, const QColor &color,
                          const QColorSpace &space)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.setColorSpace(space);
    TestFiles::write(path, encode(image, "jpeg", 95));
}

void writeBandedJpeg(const QString &path, QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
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

} // namespace TestPictures
