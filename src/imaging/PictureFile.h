#pragma once

#include "files/FileIdentity.h"
#include "imaging/PictureOpening.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>

class QFile;

// One picture file as its header describes it: where it is, how big it is stored and how big
// it is upright (after the EXIF orientation), and in which format. It holds no pixels: a
// folder of 500 photos of 12 megapixels would need 24 GB if every record kept its decoded
// picture, so pixels are decoded when an operation needs them, at the smallest scale that
// serves it, into a buffer that the caller owns.
//
// Immutable after Open, so every thread may read it and call Decode at the same time.
class PictureFile
{
public:
    // The largest picture we decode: 16383 x 16383 pixels (about 268 million).
    static constexpr qint64 kMaxPixels = qint64(16383) * 16383;
    // Beyond this many pixels (512 MB decoded) a JPEG or still WebP is decoded at any
    // eighth that serves, not only at a power of two (see decode).
    static constexpr qint64 kLargePixels = qint64(128) << 20;

    // Reads the header of the file and checks that it is a picture we can decode, whatever its
    // extension (its first bytes tell the format, see PictureFormat): what Qt reads, and HEIC,
    // HEIF and AVIF through libheif (whose sizes are upright from the start, the file's
    // rotation and mirror applied). The file is opened once, and that one reading also tells
    // what a failure is: Unreadable for a missing or unreadable file, TooLarge for a declared
    // size of more than kMaxPixels, Damaged for a header cut short, a BMP shorter than its
    // pixels or with colour masks we cannot read. A file without a picture's first bytes
    // (empty, too) is judged by its name (hasPictureExtension): Damaged when it is named like
    // a picture, else NoPicture, folder junk. What is no file at all is NoPicture whatever
    // its name (a pipe, a folder, a device: never opened), and so are a link to nothing and a
    // path too long to open, unless named like a picture: then they are Unreadable. No memory
    // is allocated for the declared size before it has been checked. A link is resolved here,
    // once; the identity of the file (FileIdentity) is kept for every later open.
    static PictureOpening open(const QString &path);

    // Opens the file read by Open, without following a link and only when it is still that
    // file (same device, inode, size and modification time). Otherwise false, file closed,
    // and *error says "Die Datei ... hat sich seit dem Einlesen geändert." or why it cannot
    // be read.
    bool openUnchanged(QFile &file, QString *error = nullptr) const;
    // The file's bytes, read whole through one openUnchanged, and checked after the reading
    // to be still the file read by Open: the bytes that a run decodes and copies, so that
    // every output of a picture comes from the same bytes. False with *error set otherwise.
    bool readBytes(QByteArray *bytes, QString *error = nullptr) const;

    // Decodes the picture upright (by the EXIF orientation, also of a PNG or WebP) and in
    // sRGB (its embedded colour profile applied, see ColourManagement). With
    // minimumUprightSize given, a JPEG or a still WebP is shrunk while it is decoded to the
    // smallest of the scales 1/8, 1/4, 1/2 and 1/1 whose size is at least that in both dimensions
    // (one of more than kLargePixels to the smallest of 1/8, 1/4, 1/2, 5/8, 6/8, 7/8 and 1/1);
    // a PNG that can be read by rows (see PngRows) is scaled while it is read to the smallest size
    // of its shape that covers that, when that is smaller both ways; other formats and an empty
    // size give the full size. A damaged or truncated file, or one that changed since Open, gives a
    // null image with *error set. The file is read by readBytes.
    QImage decode(QSize minimumUprightSize = QSize(), QString *error = nullptr) const;
    // The same from bytes that readBytes gave.
    QImage decodeFrom(const QByteArray &bytes, QSize minimumUprightSize = QSize(),
                      QString *error = nullptr) const;

    // The size Decode gives for a minimum upright size, without decoding anything.
    QSize decodedSizeFor(QSize minimumUprightSize) const;
    // The bytes of pixels Decode holds at its peak for that size: the image at four bytes a
    // pixel, and for HEIF the decoder's frames beside it, for a still WebP what libwebp holds
    // at full size beside it (the lossless picture, a lossy one's alpha). The file's bytes
    // are not counted.
    qint64 decodeBytesFor(QSize minimumUprightSize) const;

    const QString &path() const { return m_path; }
    const FileIdentity &identity() const { return m_identity; }
    QSize size() const { return m_uprightSize; } // upright: after the EXIF orientation
    QSize storedSize() const { return m_storedSize; }
    const QByteArray &format() const { return m_format; }
    QImageIOHandler::Transformations transformation() const { return m_transformation; }

private:
    PictureFile() = default;

    static QSize storedSize(QImageReader &reader);
    QImage decodeWithQt(QIODevice &device, QSize minimumUprightSize, QString *error) const;
    void readWebpFeatures(QFile &file);
    QImage decodeWebp(const QByteArray &bytes, QSize minimumUprightSize, QString *error) const;
    QImage decodeTiff(const QByteArray &bytes, QString *error) const;
    QImage decodePng(const QByteArray &bytes, QSize minimumUprightSize, QString *error) const;
    QImage turnedUpright(QImage image) const;
    int shrinkNumerator(QSize minimumUprightSize) const;
    QImage decodeHeif(const QByteArray &bytes, QString *error) const;
    bool isJpeg() const { return m_format == "jpeg"; }
    bool swapsAxes() const
    {
        return m_transformation.testFlag(QImageIOHandler::TransformationRotate90);
    }

    QString m_path;
    // Where the file is opened: the path itself, or where a link there led at the reading.
    QString m_filePath;
    FileIdentity m_identity;
    QSize m_storedSize;
    QSize m_uprightSize;
    QByteArray m_format;
    bool m_isHeif = false; // decoded by libheif, not by Qt
    QImageIOHandler::Transformations m_transformation = QImageIOHandler::TransformationNone;
    // Whether Decode applies m_transformation itself after Qt's reader: PNG and WebP, whose
    // orientation Qt does not know. (A TIFF that libtiff decodes is always turned by us.)
    bool m_turnsItself = false;
    // A WebP without animation: libwebp decodes it, shrunk like a JPEG. An animated one is
    // left to Qt's reader, which gives its first frame.
    bool m_scalesWebp = false;
    int m_webpHeldBytesPerPixel = 0; // see decodeBytesFor
    // A PNG that PngRows reads by rows (not interlaced, colours not by gamma only): scaled
    // while it is read.
    bool m_scalesPng = false;
};
