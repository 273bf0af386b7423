#include "imaging/QtDecoder.h"

#include <QBuffer>
#include <QImageReader>

Outcome<PictureDecoder::Pixels> QtDecoder::decodePixels(const QByteArray &bytes, QSize) const
{
    Outcome<QImage> image = readWithQt(bytes, QSize());
    if (!image)
        return image.problem();
    return Pixels {std::move(*image), embeddedProfile(bytes)};
}

Outcome<QImage> QtDecoder::readWithQt(const QByteArray &bytes, QSize scaledStoredSize) const
{
    QBuffer buffer;
    buffer.setData(bytes); // shares the bytes, copies nothing
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, header().format);
    if (PictureHeader::storedSizeOf(reader) != header().storedSize)
        return changed();
    reader.setAutoTransform(true);
    if (scaledStoredSize.isValid())
        reader.setScaledSize(scaledStoredSize);
    QImage image;
    if (!reader.read(&image))
        return Problem::because(reader.errorString());
    // Qt knows no orientation of a PNG or a WebP: its reader leaves those as stored.
    return header().turnedByUs ? header().turnedUpright(std::move(image)) : image;
}
