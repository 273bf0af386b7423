#pragma once

#include "imaging/QtDecoder.h"

// JPEG through libjpeg-turbo (JpegReading): it decodes at M/8 of the stored size in the DCT
// itself, for little more than the cost of reading the file, so a 24-megapixel photo costs a
// thumbnail only a thumbnail's memory. A file libjpeg warns is damaged fails.
class JpegDecoder : public QtDecoder
{
public:
    using QtDecoder::QtDecoder;

    QSize decodedSize(QSize minimumUprightSize) const override;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
