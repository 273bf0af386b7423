#include "imaging/JpegDecoder.h"

#include "imaging/JpegReading.h"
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

// libjpeg gives ceil(size * M / 8); decodedSize promises the floor, so the decode is shrunk
// by at most one pixel afterwards.
Outcome<PictureDecoder::Pixels> JpegDecoder::decodePixels(const QByteArray &bytes,
                                                          QSize minimumUprightSize) const
{
    // A JPEG cut short would decode with a grey bottom, so its structure is checked first,
    // before anything of its size is allocated.
    if (!JpegStructure::isComplete(bytes) || bytes.size() < smallestJpegBytes(header().storedSize))
        return Problem::because(QStringLiteral("Die JPEG-Datei ist unvollständig oder beschädigt"));
    const int m = shrinkNumerator(minimumUprightSize);
    Outcome<QImage> image = JpegReading::decode(bytes, m, header().storedSize);
    if (!image)
        return image.problem();
    const QSize stored = storedSizeAtEighths(m);
    if (image->size() != stored)
        *image = image->scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Pixels {header().turnedUpright(std::move(*image)), embeddedProfile(bytes)};
}
