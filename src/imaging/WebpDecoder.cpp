/*
 * Decodes a still WebP with libwebp directly into a QImage's own memory, scaled down on the way
 * when less than full size is needed. forStill reads only the head of the file and settles how
 * many bytes a pixel libwebp will hold besides the image, which peakBytes later adds to the
 * estimate. decodePixels checks the complete bytes again, since they may no longer match the
 * header.
 */
#include "imaging/WebpDecoder.h"

#include "files/MemoryShortage.h"

#include <QFile>

#include <webp/decode.h>

namespace {

Problem damaged()
{
    return Problem::because(QStringLiteral("Die WebP-Datei ist unvollständig oder beschädigt"));
}

} // namespace

std::shared_ptr<const WebpDecoder> WebpDecoder::forStill(QFile &file, const PictureHeader &header)
{
    constexpr qint64 kFeatureBytes = 256 * 1024;
    // Peeking leaves the file's position where it was, so whoever reads the file next still starts
    // at the same place.
    const QByteArray head = file.peek(kFeatureBytes);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()),
                        &features)
                != VP8_STATUS_OK
        || features.has_animation || QSize(features.width, features.height) != header.storedSize)
        return nullptr;
    // libwebp rescales row by row, but a lossless picture is first decoded whole at four bytes
    // a pixel (its back references reach anywhere above), and a lossy one's alpha plane whole
    // at one.
    return std::make_shared<const WebpDecoder>(header,
                                               features.format == 2         ? 4
                                                       : features.has_alpha ? 1
                                                                            : 0);
}

WebpDecoder::WebpDecoder(PictureHeader header, int heldBytesPerPixel)
    : PictureDecoder(std::move(header))
    , m_heldBytesPerPixel(heldBytesPerPixel)
{ }

QSize WebpDecoder::decodedSize(QSize minimumUprightSize) const
{
    // Computed by the same two calls as in decodePixels, so the size announced here matches the
    // image decoded there; change both together.
    const QSize stored = storedSizeAtEighths(shrinkNumerator(minimumUprightSize));
    return header().swapsAxes() ? stored.transposed() : stored;
}

qint64 WebpDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize stored = header().storedSize;
    // The first factor is widened so that the product is taken in 64 bits. A stored 4000 x 3000
    // adds 48,000,000 bytes when lossless, 12,000,000 when lossy with alpha and nothing when lossy
    // without.
    return PictureDecoder::peakBytes(minimumUprightSize)
            + qint64(stored.width()) * stored.height() * m_heldBytesPerPixel;
}

// Same pixel format as Qt's reader gives.
Outcome<PictureDecoder::Pixels> WebpDecoder::decodePixels(const QByteArray &bytes,
                                                          QSize minimumUprightSize) const
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const auto size = size_t(bytes.size());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)
        || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK
        || config.input.has_animation)
        return damaged();
    if (QSize(config.input.width, config.input.height) != header().storedSize)
        return changed();
    // The scaled size applies before the rotation, so it is the stored orientation.
    const QSize stored = storedSizeAtEighths(shrinkNumerator(minimumUprightSize));
    QImage image(stored, config.input.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return Problem::because(outOfMemoryText());
    if (stored != header().storedSize) {
        config.options.use_scaling = 1;
        config.options.scaled_width = stored.width();
        config.options.scaled_height = stored.height();
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A QImage pixel is one 32-bit number with alpha in the top byte, so in memory blue comes
    // first on a little-endian machine and alpha first on a big-endian one.
    config.output.colorspace = MODE_BGRA;
#else
    config.output.colorspace = MODE_ARGB;
#endif
    // libwebp writes into the image's buffer and does not own it, so WebPFreeDecBuffer below
    // leaves the pixels alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return damaged();
    return Pixels {header().turnedUpright(std::move(image)), embeddedProfile(bytes)};
}
