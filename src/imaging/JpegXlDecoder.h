#pragma once

#include "imaging/PictureDecoder.h"

#include <QByteArray>

class QIODevice;

// JPEG XL through libjxl (named so beside libjxl's own JxlDecoder type). libjxl turns the
// pixels upright by the codestream's orientation and reports the upright size, so, as for
// HEIF, the header's size is already upright and there is no transformation left for the
// caller. Always at full size: libjxl has no cheap smaller decode. An animation gives its
// first frame, composed as it is shown.
//
// Safe from any thread, several at once: each call makes its own libjxl decoder.
class JpegXlDecoder : public PictureDecoder
{
public:
    using PictureDecoder::PictureDecoder;

    // Reads the basic info from file (opened, at its start), a piece at a time, without
    // decoding pixels: only as much of the file as libjxl needs to tell the size. A Problem
    // for a damaged or cut file, or one of more than kMaxPixels, which libjxl never decodes.
    static Outcome<PictureHeader> readHeader(QIODevice &file);

    // The EXIF block of a container's "Exif" box (decompressed when stored in a "brob" box),
    // its first four bytes the offset of the TIFF header behind them, read from file (opened,
    // at its start). Empty when there is none or the file cannot be read that far.
    static QByteArray exifBlock(QIODevice &file);

    // How many bytes a decode holds at its peak for each pixel: the RGBA result and libjxl's
    // own frames. Measured with heaptrack on 8000 x 6000 pictures made by cjxl (libjxl 0.7,
    // one thread): a lossy one (VarDCT, -d 1) peaks at 16.1 bytes a pixel beside the
    // result, a lossless one (modular, -d 0) at 12.1, both mostly float or 32-bit planes of
    // three channels, plus one plane more for alpha.
    static constexpr qint64 kPeakBytesPerPixel = 4 + 17;

    qint64 peakBytes(QSize minimumUprightSize) const override;

protected:
    // The first frame of the whole file's bytes, upright, 8 bits per channel, with the
    // profile of the colour space libjxl decoded into (sRGB for a lossy picture, the
    // original's for a lossless one) beside it. Alpha comes unpremultiplied.
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
