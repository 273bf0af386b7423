#pragma once

#include "files/KnownFile.h"
#include "files/Outcome.h"
#include "imaging/PictureDecoder.h"
#include "imaging/PictureHeader.h"
#include "imaging/PictureOpening.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <memory>

class QFile;

// One picture file as its header describes it: where it is, how big it is stored and how big
// it is upright (after the EXIF orientation), and in which format. It holds no pixels: a
// folder of 500 photos of 12 megapixels would need 24 GB if every entry kept its decoded
// picture, so pixels are decoded when an operation needs them, at the smallest scale that
// serves it, into a buffer that the caller owns. The thumbnails, the full view and the run
// all decode through decode or decodeFrom.
//
// It joins three parts: the file as it was found (KnownFile), its header (PictureHeader) and
// the decoder of its format (PictureDecoder), chosen once here.
//
// Immutable after open, so every thread may read it and call decode at the same time.
class PictureFile
{
public:
    // The largest picture we decode: 16383 x 16383 pixels (about 268 million).
    static constexpr qint64 kMaxPixels = PictureDecoder::kMaxPixels;
    // Beyond this many pixels (512 MB decoded) a JPEG or still WebP is decoded at any
    // eighth that serves, not only at a power of two (see decode).
    static constexpr qint64 kLargePixels = PictureDecoder::kLargePixels;

    // Reads the header of the file and checks that it is a picture we can decode, whatever its
    // extension (its first bytes tell the format, see PictureFormat): what Qt reads, HEIC,
    // HEIF and AVIF through libheif and raw photos through libraw (whose sizes are upright
    // from the start, the file's rotation and mirror applied). A file with a TIFF's first
    // bytes that is named as a raw photo is left to libraw alone (see hasRawExtension in
    // files/RawNames). The file is opened once, and that one reading also tells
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

    // Opens the file read by open, only when it is still that file (see KnownFile).
    Outcome<void> openUnchanged(QFile &file) const { return m_file.openUnchanged(file); }
    // The file's bytes, read whole through one openUnchanged and checked after the reading
    // to be still the file read by open. A file beyond limit or kMaxPictureFileBytes is
    // refused before it is read ("Die Datei ist zu groß (… GB).").
    Outcome<QByteArray> readBytes(qint64 limit = kMaxPictureFileBytes) const
    {
        return m_file.readBytes(limit);
    }
    // What a run uses to take the bytes it decodes and the copy it writes from one open
    // descriptor (see KnownFile): so every output of a picture comes from the same content.
    Outcome<void> fitsWithin(qint64 limit) const { return m_file.fitsWithin(limit); }
    Outcome<QByteArray> readOpened(QFile &file) const { return m_file.readOpened(file); }
    Outcome<void> copyOpened(QFile &file, int target) const
    {
        return m_file.copyOpened(file, target);
    }

    // Decodes the picture upright (by the EXIF orientation, also of a PNG or WebP) and in
    // sRGB (its embedded colour profile applied, see ColourManagement). With
    // minimumUprightSize given, a JPEG or a still WebP is shrunk while it is decoded to the
    // smallest of the scales 1/8, 1/4, 1/2 and 1/1 whose size is at least that in both
    // dimensions (one of more than kLargePixels to the smallest of 1/8, 1/4, 1/2, 5/8, 6/8, 7/8
    // and 1/1); a PNG that can be read by rows (see PngRows) is scaled while it is read to the
    // smallest size of its shape that covers that, when that is smaller both ways; other
    // formats and an empty size give the full size. A damaged or truncated file, or one that
    // changed since open, gives a Problem. The file is read by readBytes.
    Outcome<QImage> decode(QSize minimumUprightSize = QSize()) const;
    // The same from bytes that readBytes gave. An allocation that fails in the decoder gives
    // the Problem outOfMemoryText.
    Outcome<QImage> decodeFrom(const QByteArray &bytes, QSize minimumUprightSize = QSize()) const;

    // The size decode gives for a minimum upright size, without decoding anything.
    QSize decodedSizeFor(QSize minimumUprightSize) const
    {
        return m_decoder->decodedSize(minimumUprightSize);
    }
    // The bytes of pixels decode holds at its peak for that size: the image at four bytes a
    // pixel, and for HEIF and JPEG XL the decoder's frames beside it, for a still WebP what libwebp
    // holds at full size beside it (the lossless picture, a lossy one's alpha). The file's bytes
    // are not counted.
    qint64 decodeBytesFor(QSize minimumUprightSize) const
    {
        return m_decoder->peakBytes(minimumUprightSize);
    }

    const QString &path() const { return m_file.path(); }
    const FileIdentity &identity() const { return m_file.identity(); }
    // The file as open found it, for what else is read from it (the capture time).
    const KnownFile &knownFile() const { return m_file; }
    QSize size() const { return header().uprightSize(); } // upright: after the EXIF orientation
    QSize storedSize() const { return header().storedSize; }
    const QByteArray &format() const { return header().format; }
    QImageIOHandler::Transformations transformation() const { return header().transformation; }

private:
    PictureFile(KnownFile file, std::shared_ptr<const PictureDecoder> decoder);
    static PictureOpening openFound(const QString &path); // open, short of memory failing
    const PictureHeader &header() const { return m_decoder->header(); }

    KnownFile m_file;
    std::shared_ptr<const PictureDecoder> m_decoder; // never null
};
