#pragma once

#include "imaging/PictureDecoder.h"

#include <QByteArray>

#include <memory>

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
    // Reads the basic info from file (opened, at its start), a piece at a time, without
    // decoding pixels: only as much of the file as libjxl needs to tell the size. A Problem
    // for a damaged or cut file. Nothing is held against kMaxPixels here: PictureFile refuses
    // a bigger picture from this header, before a pixel.
    static Outcome<PictureHeader> readHeader(QIODevice &file);

    // The decoder for the picture in file (opened, at its start) with header: its basic info
    // read again tells what libjxl will hold beside the image.
    static Outcome<std::shared_ptr<const PictureDecoder>> forFile(QIODevice &file,
                                                                  const PictureHeader &header);

    JpegXlDecoder(PictureHeader header, int heldBytesPerPixel);

    // The EXIF block (the TIFF structure) of a container's "Exif" box, decompressed when it
    // is stored in a "brob" box, read from file (opened, at its start) as far as that box.
    // Empty when there is none or the file cannot be read that far.
    static QByteArray exifBlock(QIODevice &file);

    // The RGBA result and what libjxl holds beside it at its peak (see heldBytesPerPixel in
    // the source: 3 to 36 bytes a pixel by the coding).
    qint64 peakBytes(QSize minimumUprightSize) const override;

protected:
    // The first frame of the whole file's bytes, upright, 8 bits per channel, with the
    // profile of the colour space libjxl decoded into (the original's where libjxl can give
    // it, else sRGB) beside it. Alpha comes unpremultiplied.
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;

private:
    int m_heldBytesPerPixel = 0;
};
