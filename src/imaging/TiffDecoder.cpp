#include "imaging/TiffDecoder.h"

#include "imaging/TiffDecoding.h"

Outcome<PictureDecoder::Pixels> TiffDecoder::decodePixels(const QByteArray &bytes,
                                                          QSize minimumUprightSize) const
{
    if (!needsLibtiff(bytes))
        return QtDecoder::decodePixels(bytes, minimumUprightSize);
    Outcome<QImage> image = decodeWithLibtiff(bytes);
    if (!image)
        return image.problem();
    if (image->size() != header().storedSize)
        return changed();
    // libtiff gives the picture as stored; Qt's reader would have turned it by the tag.
    return Pixels {header().turnedUpright(std::move(*image)), embeddedProfile(bytes)};
}
