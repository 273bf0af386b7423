#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class PictureFile;

// Pictures for tests, made in code. Every maker creates the parent folders and fails the
// process when it cannot write.
namespace TestPictures {

// The image an outcome holds, or a null image when it holds a Problem.
QImage imageOf(const Outcome<QImage> &outcome);
// The square output of target's size as a run makes it from picture: decoded at the size the
// square needs (decodeSizeForSquare, PictureFile::decode), then cut (makeSquareImage).
Outcome<QImage> squareOf(const PictureFile &picture, const QRect &target);

// The first bytes of a JPEG: enough for a file that is only listed, since listing tells a
// picture from other files by its first bytes.
QByteArray pictureStart();

// Four flat quadrants (top left red, top right green, bottom left blue, bottom right white),
// so that a test can tell whether a picture came out upright.
QImage quadrants(QSize size);
// The colour a quadrants() picture has near the centre of each quadrant.
enum class Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
constexpr Quadrant kQuadrants[]
        = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight};
QColor quadrantColor(Quadrant quadrant);
// The colour of image near the centre of a quadrant.
QColor sample(const QImage &image, Quadrant quadrant);
// True when every channel differs by at most tolerance.
bool isNear(const QColor &a, const QColor &b, int tolerance = 24);
// The largest difference in any channel, alpha included, between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b);

// A picture of one colour, tagged with space (an invalid one tags nothing).
QImage flat(QSize size, const QColor &colour, const QColorSpace &space = QColorSpace());

// The stored pixels that a viewer turns into upright when it applies the EXIF orientation
// (or HEIF's rotation and mirror of the same number).
QImage storedFor(const QImage &upright, int orientation);

// A JPEG whose upright picture is quadrants(uprightSize): for orientations 5 to 8 the
// stored pixels are turned and the stored size is the transposed one. Orientation 1 writes
// no EXIF segment at all.
QByteArray jpegBytes(QSize uprightSize, int orientation = 1, int quality = 90);
void writeJpeg(const QString &path, QSize uprightSize, int orientation = 1, int quality = 90);

// Puts a minimal EXIF segment with only the orientation tag right after the start marker.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation);
// The EXIF block itself: a TIFF structure holding only the orientation tag.
QByteArray exifBlock(int orientation);

// quadrants(uprightSize) stored in format ("jpeg", "png" or "webp") turned as the EXIF
// orientation says, which the file carries where that format keeps it: a JPEG's APP1, a
// PNG's eXIf chunk, a WebP's EXIF chunk. Orientation 1 writes no EXIF at all. Quality 100
// makes Qt's WebP writer lossless.
QByteArray orientedBytes(QSize uprightSize, int orientation, const char *format, int quality = 100);

// A PNG chunk with its length and checksum, and a PNG with one put right after its header.
QByteArray pngChunk(const char *type, const QByteArray &data);
QByteArray withPngChunk(const QByteArray &png, const char *type, const QByteArray &data);

// The picture file with an ICC profile embedded as its format keeps one (JPEG: APP2
// segments, PNG: iCCP), whatever the profile; Qt's writer embeds only what it can parse.
QByteArray withIccProfile(const QByteArray &picture, const QByteArray &profile);
// A table-based (LUT) RGB profile that says the pixel (r, g, b) means the sRGB colour
// (b, g, r): a reader that applies it swaps red and blue, one that ignores it does not.
QByteArray swappingLutProfile();

// image as a BMP whose rows run top down (a negative height), as the format allows.
QByteArray topDownBmp(const QImage &image);
// Rewrites the size in the frame header of a JPEG (the picture data stays small).
QByteArray withDeclaredSize(const QByteArray &jpeg, QSize declared);

// The markers of a JPEG from its start up to its first scan (SOS included): where metadata,
// tables and the frame header sit.
QList<int> headerMarkers(const QByteArray &jpeg);
// The start-of-frame marker of a JPEG: 0xC0 baseline, 0xC1 extended, 0xC2 progressive; -1
// when there is none before the first scan.
int jpegFrameMarker(const QByteArray &jpeg);
// The segments of a JPEG before its first scan, each its marker and payload (without the
// length), and the entropy-coded data of its scans (everything after the first scan header
// up to the end marker).
struct JpegParts
{
    QList<QPair<int, QByteArray>> segments;
    QByteArray scanData;
};
JpegParts jpegParts(const QByteArray &jpeg);
// Whether one of the JPEG's Huffman tables is an example table of the JPEG standard
// (Annex K), which libjpeg writes when it does not optimize them for the picture.
bool hasStandardHuffmanTable(const QByteArray &jpeg);

// Writes image through Qt in the format of the path's suffix (png, gif, bmp, tiff, webp...);
// a colour space set on the image is embedded where the format allows it.
void writeImage(const QString &path, const QImage &image, const char *format = nullptr);
// A quadrants() PNG; with alpha, its right half is fully transparent.
void writePng(const QString &path, QSize size, bool alpha = false);
// A quadrants() PNG with 16 bits per channel.
void writePng16(const QString &path, QSize size);
// A flat-coloured JPEG tagged with the given colour space (its ICC profile embedded).
void writeJpegWithProfile(const QString &path, QSize size, const QColor &color,
                          const QColorSpace &space);

// A JPEG of one colour with a darker band across its middle third.
void writeBandedJpeg(const QString &path, QSize size = QSize(64, 48),
                     const QColor &colour = Qt::darkCyan);
// One small banded JPEG per name in folder; returns their paths in that order.
QStringList writeJpegs(const QString &folder, const QStringList &names);

// A picture with some structure (a gradient and a red bar), so that its JPEG is not trivial;
// the format from the suffix.
void makePicture(const QString &path, QSize size);
// count of them in folder, named p0.jpg, p1.jpg and so on; returns their paths in order.
QStringList makePictures(const QString &folder, int count, QSize size = QSize(400, 300));

} // namespace TestPictures
