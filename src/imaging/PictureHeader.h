#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

class QFile;
class QImageReader;

// What a picture file's header tells before any pixel is decoded: its format, its size as
// stored and how it is turned upright (the EXIF orientation). HEIC, HEIF and AVIF come
// upright from libheif and raw photos from libraw, so theirs are never turned.
struct PictureHeader
{
    // What libraw tells of a raw photo beyond its size (see RawDecoder).
    struct RawLayout
    {
        QSize halfSize; // upright size of the half-size decode; empty where libraw has none
        qint64 sensorBytes = 0; // what the unpacked sensor data holds in memory
    };

    // Qt's name ("jpeg", "png", ...), "heic", "heif", "avif" for libheif, "jxl" for libjxl,
    // "raw" for libraw
    QByteArray format;
    QSize storedSize;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    // Whether the orientation was read by us from the EXIF block, as Qt's reader ignores it
    // in a PNG or a WebP: then Qt's reader leaves the turn to us.
    bool turnedByUs = false;
    RawLayout raw; // raw photos only

    QSize uprightSize() const { return swapsAxes() ? storedSize.transposed() : storedSize; }
    bool swapsAxes() const
    {
        return transformation.testFlag(QImageIOHandler::TransformationRotate90);
    }
    // The turn Qt's readers make with automatic transformation, of an image as stored.
    QImage turnedUpright(QImage image) const;

    // Reads the header of file (opened, at its start), whose first bytes announce kind (what
    // pictureFormatOf says; "heif" for every kind libheif reads), without decoding pixels.
    // A file with a TIFF's first bytes (or a raw format's own) that libraw opens is a raw
    // photo, format "raw"; any other TIFF goes to Qt's reader. A Problem for a header that
    // cannot be read; its size is not yet held against any limit.
    static Outcome<PictureHeader> read(QFile &file, const QByteArray &kind);

    // The stored size Qt's reader reports, made positive: a top-down BMP (valid by the
    // format) has a negative height in its header, and Qt reports it as it stands.
    static QSize storedSizeOf(QImageReader &reader);
};
