#include "imaging/EmbeddedPreview.h"

#include "imaging/Exiv2Setup.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegReading.h"
#include "imaging/PictureFile.h"
#include "imaging/RawDecoder.h"

#include <QFile>
#include <QTransform>

#include <exiv2/exiv2.hpp>

namespace EmbeddedPreview {

namespace {

// The EXIF block of a JPEG is one segment of at most 64 KB near the start; with the JFIF,
// ICC and table segments before the first scan a camera's header stays well below this. A
// header that is longer simply has no preview for us.
constexpr qint64 kJpegHeadBytes = 256 * 1024;

QImage upright(const QImage &stored, QImageIOHandler::Transformations transformation)
{
    // In the order Qt's readers apply the EXIF orientation: mirror, then turn.
    QImage image = stored.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                   transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// As stored: the photo's orientation counts, not the preview's. A damaged preview is none.
QImage decodeJpegPreview(const Exiv2::PreviewImage &preview)
{
    const QByteArray bytes = QByteArray::fromRawData(
            reinterpret_cast<const char *>(preview.pData()), qsizetype(preview.size()));
    Outcome<QImage> image = JpegReading::decode(bytes, 8);
    return image ? std::move(*image) : QImage();
}

QSize uprightSizeOf(const Exiv2::PreviewProperties &properties, const PictureFile &picture)
{
    const QSize stored(int(properties.width_), int(properties.height_));
    return picture.transformation().testFlag(QImageIOHandler::TransformationRotate90)
            ? stored.transposed()
            : stored;
}

bool covers(QSize preview, QSize minimum)
{
    return preview.width() >= minimum.width() || preview.height() >= minimum.height();
}

QImage readJpeg(const PictureFile &picture, QSize minimumUprightSize)
{
    QFile file;
    if (!picture.openUnchanged(file))
        return QImage();
    const QByteArray head = file.read(kJpegHeadBytes);
    prepareExiv2();
    try {
        // From memory, so that exiv2 neither maps the file nor sees more than the head.
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(head.data()),
                                               long(head.size()));
        if (!image.get())
            return QImage();
        image->readMetadata();
        Exiv2::PreviewManager manager(*image);
        // Smallest first.
        const Exiv2::PreviewPropertiesList list = manager.getPreviewProperties();
        const Exiv2::PreviewProperties *chosen = nullptr;
        for (const Exiv2::PreviewProperties &properties : list) {
            const QSize size = uprightSizeOf(properties, picture);
            if (properties.mimeType_ != "image/jpeg" || !hasProportionsOf(size, picture.size()))
                continue;
            chosen = &properties;
            if (covers(size, minimumUprightSize))
                break;
        }
        if (!chosen)
            return QImage();
        const QImage stored = decodeJpegPreview(manager.getPreviewImage(*chosen));
        if (stored.isNull())
            return QImage();
        const QImage result = upright(stored, picture.transformation());
        // The properties came from the preview's own header; the pixels must agree.
        return hasProportionsOf(result.size(), picture.size()) ? result : QImage();
    } catch (const std::exception &) {
        return QImage();
    }
}

QImage readHeif(const PictureFile &picture, QSize minimumUprightSize)
{
    QFile file;
    if (!picture.openUnchanged(file))
        return QImage();
    const QImage result = HeifDecoder::decodeThumbnail(file, minimumUprightSize);
    // libheif turns the thumbnail by its own transformations, which need not be the photo's.
    return !result.isNull() && hasProportionsOf(result.size(), picture.size()) ? result : QImage();
}

// libraw reads the thumbnail's bytes alone and turns it by the raw's orientation; a camera's
// thumbnail is usually a JPEG, sometimes a bitmap. There is one, so the minimum size has no
// choice to make.
QImage readRaw(const PictureFile &picture)
{
    QFile file;
    if (!picture.openUnchanged(file))
        return QImage();
    const QImage result = RawDecoder::decodeThumbnail(file);
    return !result.isNull() && hasProportionsOf(result.size(), picture.size()) ? result : QImage();
}

} // namespace

bool hasProportionsOf(QSize preview, QSize picture)
{
    if (preview.isEmpty() || picture.isEmpty())
        return false;
    const double previewRatio = double(preview.width()) / preview.height();
    const double pictureRatio = double(picture.width()) / picture.height();
    return qAbs(previewRatio / pictureRatio - 1.0) <= 0.02;
}

QImage read(const PictureFile &picture, QSize minimumUprightSize)
{
    if (picture.format() == "jpeg")
        return readJpeg(picture, minimumUprightSize);
    if (picture.format() == "heic" || picture.format() == "heif" || picture.format() == "avif")
        return readHeif(picture, minimumUprightSize);
    if (picture.format() == "raw")
        return readRaw(picture);
    return QImage();
}

} // namespace EmbeddedPreview
