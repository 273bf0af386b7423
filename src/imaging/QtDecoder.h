#pragma once

#include "imaging/PictureDecoder.h"

// The formats no library of ours decodes better (GIF, BMP, ICO, an animated WebP's first
// frame), and the fallback of the others, through Qt's image readers: always at full size,
// as they have no cheap smaller decode.
class QtDecoder : public PictureDecoder
{
public:
    using PictureDecoder::PictureDecoder;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;

    // Qt's reader over bytes, turned upright: scaled to scaledStoredSize (as stored, before
    // the turn) when that is valid, else at full size.
    Outcome<QImage> readWithQt(const QByteArray &bytes, QSize scaledStoredSize) const;
};
