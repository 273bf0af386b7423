#pragma once

#include "imaging/QtDecoder.h"

// TIFF through Qt's reader, except the layouts Qt's reader gets wrong, which libtiff decodes
// (see TiffDecoding). Always at full size.
class TiffDecoder : public QtDecoder
{
public:
    using QtDecoder::QtDecoder;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
