#include "imaging/JpegDecoder.h"

#include "imaging/JpegStructure.h"

namespace {

// Each 8 x 8 block of a JPEG costs at least one bit of coded data, so a file much smaller
// than its declared size has lost its data: libjpeg would fill a 16000 x 16000 picture from
// a 535-byte file with grey, taking seconds and a gigabyte first.
qint64 smallestJpegBytes(QSize stored)
{
    const qint64 blocks = ((qint64(stored.width()) + 7) / 8) * ((qint64(stored.height()) + 7) / 8);
    return blocks / 8;
}

} // namespace

QSize JpegDecoder::decodedSize(QSize minimumUprightSize) const
{
    const QSize stored = storedSizeAtEighths(shrinkNumerator(minimumUprightSize));
    return header().swapsAxes() ? stored.transposed() : stored;
}

// Qt picks libjpeg's M as ceil(8 / factor) from the size we ask for, so asking for
// floor(size * M / 8) gets exactly scale M and at most a one-pixel resize afterwards.
Outcome<PictureDecoder::Pixels> JpegDecoder::decodePixels(const QByteArray &bytes,
                                                          QSize minimumUprightSize) const
{
    // A JPEG cut short decodes "successfully" with a grey bottom in Qt, so its structure is
    // checked first.
    if (!JpegStructure::isComplete(bytes) || bytes.size() < smallestJpegBytes(header().storedSize))
        return Problem::because(QStringLiteral("Die JPEG-Datei ist unvollständig oder beschädigt"));
    const int m = shrinkNumerator(minimumUprightSize);
    Outcome<QImage> image = readWithQt(bytes, m < 8 ? storedSizeAtEighths(m) : QSize());
    if (!image)
        return image.problem();
    return Pixels {std::move(*image), embeddedProfile(bytes)};
}
