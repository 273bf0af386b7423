#pragma once

#include "imaging/PictureDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

// HEIF pictures (HEIC from phones, AVIF) through libheif, which Qt cannot read without an
// extra plugin. libheif applies the file's rotation, mirror and crop itself, so every size
// here is already upright and there is no transformation left for the caller. Always at full
// size: libheif has no smaller decode.
//
// Safe from any thread, several at once.
class HeifDecoder : public PictureDecoder
{
public:
    using PictureDecoder::PictureDecoder;

    struct Header
    {
        QSize size; // upright, after the file's own transformations
        QByteArray format; // "heic", "heif" or "avif"
    };

    // Reads what describes the primary picture from file (opened, at its start) without
    // decoding pixels; libheif seeks over the coded data. A Problem for a damaged or
    // unsupported file.
    static Outcome<Header> readHeader(QIODevice &file);

    // The smallest thumbnail item of the primary picture that covers minimumSize in at least
    // one dimension, else the largest, decoded upright by its own transformations with its
    // colour space attached; libheif reads only the boxes and that item's data from file
    // (opened, at its start). Null when there is none or it cannot be decoded.
    static QImage decodeThumbnail(QIODevice &file, QSize minimumSize);

    // How many bytes a decode holds at its peak for each pixel: the RGBA result and the
    // decoder's YCbCr frames, which live at the same time while libheif converts them.
    static constexpr qint64 kPeakBytesPerPixel = 12;

    qint64 peakBytes(QSize minimumUprightSize) const override;

protected:
    // The primary picture of the whole file's bytes, upright, 8 bits per channel, with its
    // colour space attached (the embedded ICC profile, else the one its nclx box names; none
    // is sRGB) and the embedded ICC profile's bytes beside it, for a conversion that also
    // knows the table-based profiles Qt cannot read. libheif reads the whole file from
    // memory; a run counts those bytes in its budget already. The image shares no memory
    // with bytes.
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
