#pragma once

#include "imaging/PictureDecoder.h"

#include <memory>

class QFile;

// A still WebP through libwebp, straight into the image at the size needed, shrunk like a
// JPEG (see PictureDecoder::shrinkNumerator): Qt's reader would decode the whole picture
// first, a gigabyte for the largest. An animated one is left to Qt's reader (QtDecoder),
// which gives its first frame.
class WebpDecoder : public PictureDecoder
{
public:
    // The decoder for the WebP in file (opened, at its start), or null when it is animated,
    // or when its features cannot be read from its first chunks (a profile of more than
    // 256 KB before the picture's own chunk): Qt's reader decodes those at full size.
    static std::shared_ptr<const WebpDecoder> forStill(QFile &file, const PictureHeader &header);

    WebpDecoder(PictureHeader header, int heldBytesPerPixel);

    QSize decodedSize(QSize minimumUprightSize) const override;
    // Besides the image, what libwebp holds at full size: the lossless picture, a lossy one's
    // alpha.
    qint64 peakBytes(QSize minimumUprightSize) const override;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;

private:
    int m_heldBytesPerPixel = 0;
};
