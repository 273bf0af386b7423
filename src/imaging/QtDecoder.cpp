#include "imaging/QtDecoder.h"

#include "files/ErrorText.h"
#include "imaging/GifStructure.h"

#include <QBuffer>
#include <QImageReader>

Outcome<PictureDecoder::Pixels> QtDecoder::decodePixels(const QByteArray &bytes, QSize) const
{
    if (header().format == "gif") {
        if (const QString problem = GifStructure::problem(bytes); !problem.isEmpty())
            return Problem::because(problem);
    }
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
    // A reader that stops early may still hand over what it has: only a clean read counts.
    if (!reader.read(&image) || image.isNull() || reader.error() != QImageReader::UnknownError)
        return Problem::because(errorText(reader.error()));
    // Qt knows no orientation of a PNG or a WebP: its reader leaves those as stored.
    return header().turnedByUs ? header().turnedUpright(std::move(image)) : image;
}
