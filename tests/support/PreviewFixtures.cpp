/*
 * Builds a JPEG with an embedded thumbnail in memory. The preview is encoded as a small JPEG of
 * its own, put together with the orientation into a new EXIF set, and exiv2 then writes that set
 * into the picture. An encoding failure or an exiv2 exception ends in a null array instead of an
 * abort.
 */
#include "PreviewFixtures.h"

#include "MetadataFixtures.h"

#include <QBuffer>
#include <QImageWriter>

#include <exiv2/exiv2.hpp>

namespace PreviewFixtures {

namespace {

QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

QByteArray withExifPreview(const QByteArray &jpeg, const QImage &storedPreview, int orientation)
{
    const QByteArray thumbnail = jpegOf(storedPreview);
    if (thumbnail.isEmpty())
        return QByteArray();
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.data()),
                                               long(jpeg.size()));
        // Starts empty and not from the picture's own tags, so none of them survives in the
        // result.
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        Exiv2::ExifThumb(exif).setJpegThumbnail(
                reinterpret_cast<const Exiv2::byte *>(thumbnail.data()), long(thumbnail.size()));
        image->setExifData(exif);
        return MetadataFixtures::writtenBytes(*image);
    } catch (const std::exception &) {
        return QByteArray();
    }
}

} // namespace PreviewFixtures
