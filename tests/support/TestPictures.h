#pragma once

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures for tests, made in code. Every maker creates the parent folders and fails the
// process when it cannot write.
namespace TestPictures {

// The first bytes of a JPEG: enough for a file that is only listed, since listing tells a
// picture from other files by its first bytes.
QByteArray pictureStart();

// Four flat quadrants (top left red, top right green, bottom left blue, bottom right white),
// so that a test can tell whether a picture came out upright.
QImage quadrants(QSize size);
// The colour a quadrants() picture has near the centre of each quadrant.
enum Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
QColor quadrantColor(Quadrant quadrant);
// The colour of image near the centre of a quadrant.
QColor sample(const QImage &image, Quadrant quadrant);
// True when every channel differs by at most tolerance.
bool isNear(const QColor &a, const QColor &b, int tolerance = 24);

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
// PNG's eXIf chunk, a WebP's EXIF chunk. Orientation 1 writes no EXIF at all.
QByteArray orientedBytes(QSize uprightSize, int orientation, const char *format);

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

} // namespace TestPictures
