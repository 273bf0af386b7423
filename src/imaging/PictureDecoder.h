#pragma once

#include "files/Outcome.h"
#include "imaging/PictureHeader.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QFile;

// How the pixels of one picture file are decoded: one kind per format (JpegDecoder, PngDecoder,
// WebpDecoder, HeifDecoder, JpegXlDecoder, RawDecoder, TiffDecoder, QtDecoder for the rest), chosen
// once when the file is opened. Each knows the scales its format decodes at for little cost and
// what that costs in memory, so a run's budget counts what the decode really holds.
//
// Immutable after choose, so every thread may decode with it at the same time.
class PictureDecoder
{
public:
    // The largest picture we decode: 16383 x 16383 pixels (about 268 million).
    static constexpr qint64 kMaxPixels = qint64(16383) * 16383;
    // Beyond this many pixels (512 MB decoded) a JPEG or still WebP is decoded at any
    // eighth that serves, not only at a power of two (see shrinkNumerator).
    static constexpr qint64 kLargePixels = qint64(128) << 20;

    explicit PictureDecoder(PictureHeader header)
        : m_header(std::move(header))
    { }
    virtual ~PictureDecoder() = default;
    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    // The decoder for the picture in file (opened; where it stands does not matter) of kind
    // (what pictureFormatOf says) with header. A Problem for a file whose structure shows it
    // cannot be decoded whole (a BMP shorter than its pixels or with colour masks we cannot
    // read).
    static Outcome<std::shared_ptr<const PictureDecoder>>
    choose(QFile &file, const QByteArray &kind, const PictureHeader &header);

    // Decodes bytes (the whole file) upright and in sRGB (the embedded colour profile applied,
    // see ColourManagement), at decodedSize(minimumUprightSize). A damaged or truncated file,
    // or one whose pixels do not match the header, gives a Problem (its reason in German,
    // without the file's name).
    Outcome<QImage> decode(const QByteArray &bytes, QSize minimumUprightSize) const;

    // The upright size decode gives for a minimum upright size: the full size unless the
    // format decodes smaller sizes cheaply, and then never below the minimum both ways. An
    // empty minimum asks for the full size.
    virtual QSize decodedSize(QSize minimumUprightSize) const;
    // The bytes of pixels decode holds at its peak for that size: the image at four bytes a
    // pixel, and whatever the format's decoder holds beside it. The file's bytes are not
    // counted.
    virtual qint64 peakBytes(QSize minimumUprightSize) const;

    const PictureHeader &header() const { return m_header; }

    // Qt 6 refuses by default to decode anything needing more than 128 MB, which already
    // stops a 40-megapixel photo. Our own cap is checked on the header, so Qt may allocate
    // what the largest allowed picture needs. Called before every reading through Qt.
    static void raiseAllocationLimit();

    // The failure when the pixels are not those the header described.
    static Problem changed();

protected:
    // What a decoder gives before the common checks: the picture upright, at decodedSize,
    // and the colour profile it carries (empty for none, or when the image carries its
    // colour space itself).
    struct Pixels
    {
        QImage image;
        QByteArray iccProfile;
    };
    virtual Outcome<Pixels> decodePixels(const QByteArray &bytes,
                                         QSize minimumUprightSize) const = 0;

    // The profile embedded in bytes of this header's format.
    QByteArray embeddedProfile(const QByteArray &bytes) const;
    // For JPEG and WebP: the numerator M of the scale M/8 that serves minimumUprightSize.
    int shrinkNumerator(QSize minimumUprightSize) const;
    // The stored size at the scale M/8 (the size before the turn upright).
    QSize storedSizeAtEighths(int numerator) const;

private:
    PictureHeader m_header;
};
