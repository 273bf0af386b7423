#include "imaging/HeifDecoder.h"

#include "files/MemoryShortage.h"

#include <QColorSpace>
#include <QIODevice>
#include <QPointF>

#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

void initLibrary()
{
    // Loads the decoder plugins once; libheif is never shut down, as pictures are decoded
    // until the program ends.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct NclxFree
{
    void operator()(heif_color_profile_nclx *nclx) const { heif_nclx_color_profile_free(nclx); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

// libheif reads the boxes through these and seeks over the coded data, so reading the
// header of a 3 MB photo reads a few kilobytes.
int64_t devicePosition(void *device)
{
    return static_cast<QIODevice *>(device)->pos();
}

int deviceRead(void *data, size_t size, void *device)
{
    const qint64 wanted = qint64(size);
    return static_cast<QIODevice *>(device)->read(static_cast<char *>(data), wanted) == wanted ? 0
                                                                                               : -1;
}

int deviceSeek(int64_t position, void *device)
{
    return static_cast<QIODevice *>(device)->seek(position) ? 0 : -1;
}

heif_reader_grow_status deviceGrow(int64_t targetSize, void *device)
{
    return targetSize > static_cast<QIODevice *>(device)->size()
            ? heif_reader_grow_status_size_beyond_eof
            : heif_reader_grow_status_size_reached;
}

Handle primaryHandle(heif_context *context)
{
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
        return nullptr;
    return Handle(handle);
}

QByteArray formatOf(const QByteArray &head)
{
    const QByteArray mime(heif_get_file_mime_type(
            reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())));
    if (mime.startsWith("image/heic"))
        return "heic";
    if (mime.startsWith("image/avif"))
        return "avif";
    return "heif";
}

// Still pictures whose nclx box names a video transfer curve (BT.709, BT.601, BT.2020) are
// shown with the sRGB curve, as browsers and the phones' own viewers do; PQ and HLG would
// need tone mapping, which a web gallery's 8-bit JPEGs cannot carry anyway.
QColorSpace::TransferFunction transferOf(const heif_color_profile_nclx &nclx, float *gamma)
{
    switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_linear:
        return QColorSpace::TransferFunction::Linear;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        *gamma = 2.2f;
        return QColorSpace::TransferFunction::Gamma;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        *gamma = 2.8f;
        return QColorSpace::TransferFunction::Gamma;
    default:
        return QColorSpace::TransferFunction::SRgb;
    }
}

// The colour space an nclx box names. BT.709 primaries are sRGB's; unspecified ones count as
// sRGB too, as an untagged JPEG does.
QColorSpace colorSpaceOf(const heif_color_profile_nclx &nclx)
{
    float gamma = 0.0f;
    const QColorSpace::TransferFunction transfer = transferOf(nclx, &gamma);
    switch (nclx.color_primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
    case heif_color_primaries_unspecified:
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    case heif_color_primaries_SMPTE_EG_432_1:
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    default:
        // libheif fills in the chromaticities of every primaries code it knows (BT.2020...).
        return QColorSpace(QPointF(nclx.color_primary_white_x, nclx.color_primary_white_y),
                           QPointF(nclx.color_primary_red_x, nclx.color_primary_red_y),
                           QPointF(nclx.color_primary_green_x, nclx.color_primary_green_y),
                           QPointF(nclx.color_primary_blue_x, nclx.color_primary_blue_y), transfer,
                           gamma);
    }
}

// The embedded ICC profile, empty when the file has none (or only an nclx box).
QByteArray iccProfileOf(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return QByteArray();
    QByteArray profile(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
    if (profile.isEmpty()
        || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return QByteArray();
    return profile;
}

QColorSpace colorSpaceOf(const heif_image_handle *handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC:
        // A profile Qt cannot use (a table-based one) gives no colour space here; the caller
        // converts by the raw profile, which LittleCMS reads.
        return QColorSpace::fromIccProfile(iccProfileOf(handle));
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok)
            return QColorSpace();
        const std::unique_ptr<heif_color_profile_nclx, NclxFree> owner(nclx);
        return colorSpaceOf(*nclx);
    }
    default:
        return QColorSpace();
    }
}

QImage::Format formatFor(const heif_image_handle *handle)
{
    if (!heif_image_handle_has_alpha_channel(handle))
        return QImage::Format_RGBX8888; // libheif fills the fourth byte with 255
    return heif_image_handle_is_premultiplied_alpha(handle) ? QImage::Format_RGBA8888_Premultiplied
                                                            : QImage::Format_RGBA8888;
}

// The decoded RGBA plane as an image without a copy; the image keeps libheif's buffer
// alive and releases it when its last copy goes.
QImage wrap(heif_image *decoded, QImage::Format format)
{
    int stride = 0;
    // The writable plane: an image over read-only memory would copy itself on setColorSpace.
    uint8_t *plane = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_primary_width(decoded);
    const int height = heif_image_get_primary_height(decoded);
    if (!plane || width <= 0 || height <= 0) {
        heif_image_release(decoded);
        return QImage();
    }
    return QImage(
            plane, width, height, stride, format,
            [](void *image) { heif_image_release(static_cast<heif_image *>(image)); }, decoded);
}

// 8 bits per channel whatever the file holds: the outputs are 8-bit JPEGs.
Outcome<QImage> decodePrimary(const heif_image_handle *handle)
{
    const std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
            heif_decoding_options_alloc(), heif_decoding_options_free);
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1; // a damaged file fails instead of showing grey blocks
    heif_image *decoded = nullptr;
    const heif_error result = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                                heif_chroma_interleaved_RGBA, options.get());
    if (result.code != heif_error_Ok || !decoded) {
        if (decoded)
            heif_image_release(decoded);
        // libheif's own words are English; running out of memory is the one the user can act on.
        if (result.code == heif_error_Memory_allocation_error)
            return Problem::because(outOfMemoryText());
        return Problem::because(QString::fromUtf8(result.message));
    }
    return wrap(decoded, formatFor(handle));
}

Handle thumbnailHandle(const heif_image_handle *primary, heif_item_id id)
{
    heif_image_handle *handle = nullptr;
    if (heif_image_handle_get_thumbnail(primary, id, &handle).code != heif_error_Ok)
        return nullptr;
    return Handle(handle);
}

Handle chosenThumbnail(const heif_image_handle *primary, QSize minimumSize)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(size_t(qMax(0, count)));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle chosen;
    qint64 chosenPixels = 0;
    bool chosenCovers = false;
    for (const heif_item_id id : ids) {
        Handle handle = thumbnailHandle(primary, id);
        if (!handle)
            continue;
        const int width = heif_image_handle_get_width(handle.get());
        const int height = heif_image_handle_get_height(handle.get());
        const qint64 pixels = qint64(width) * height;
        const bool covers = width >= minimumSize.width() || height >= minimumSize.height();
        // A covering one beats any that does not; among covering ones the smallest, else the
        // largest.
        const bool better = !chosen || (covers && !chosenCovers)
                || (covers == chosenCovers
                    && (covers ? pixels < chosenPixels : pixels > chosenPixels));
        if (better) {
            chosen = std::move(handle);
            chosenPixels = pixels;
            chosenCovers = covers;
        }
    }
    return chosen;
}

} // namespace

Outcome<HeifDecoder::Header> HeifDecoder::readHeader(QIODevice &file)
{
    initLibrary();
    const QByteArray head = file.peek(64);
    static const heif_reader reader {1, devicePosition, deviceRead, deviceSeek, deviceGrow};
    const Context context(heif_context_alloc());
    const Handle handle = context
                    && heif_context_read_from_reader(context.get(), &reader, &file, nullptr).code
                            == heif_error_Ok
            ? primaryHandle(context.get())
            : nullptr;
    if (!handle)
        return Problem::because(QStringLiteral("Das HEIF-Bild ist nicht lesbar"));
    return Header {QSize(heif_image_handle_get_width(handle.get()),
                         heif_image_handle_get_height(handle.get())),
                   formatOf(head)};
}

Outcome<PictureDecoder::Pixels> HeifDecoder::decodePixels(const QByteArray &bytes, QSize) const
{
    initLibrary();
    const Context context(heif_context_alloc());
    QString why = QStringLiteral("kein Speicher");
    Handle handle;
    if (context) {
        const heif_error read = heif_context_read_from_memory_without_copy(
                context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
        handle = read.code == heif_error_Ok ? primaryHandle(context.get()) : nullptr;
        why = read.code == heif_error_Ok ? QStringLiteral("kein Hauptbild")
                                         : QString::fromUtf8(read.message);
    }
    Outcome<QImage> image = handle ? decodePrimary(handle.get()) : Problem::because(why);
    if (image && image->isNull())
        image = Problem::because(why);
    if (!image)
        return Problem::because(
                QStringLiteral("Das HEIF-Bild ist nicht lesbar: %1").arg(image.problem().reason));
    if (image->size() != header().storedSize)
        return changed();
    image->setColorSpace(colorSpaceOf(handle.get()));
    return Pixels {std::move(*image), iccProfileOf(handle.get())};
}

qint64 HeifDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize decoded = decodedSize(minimumUprightSize);
    return qint64(decoded.width()) * decoded.height() * kPeakBytesPerPixel;
}

QImage HeifDecoder::decodeThumbnail(QIODevice &file, QSize minimumSize)
{
    initLibrary();
    static const heif_reader reader {1, devicePosition, deviceRead, deviceSeek, deviceGrow};
    const Context context(heif_context_alloc());
    if (!context
        || heif_context_read_from_reader(context.get(), &reader, &file, nullptr).code
                != heif_error_Ok)
        return QImage();
    const Handle primary = primaryHandle(context.get());
    const Handle thumbnail = primary ? chosenThumbnail(primary.get(), minimumSize) : nullptr;
    if (!thumbnail)
        return QImage();
    Outcome<QImage> image = decodePrimary(thumbnail.get());
    if (!image || image->isNull())
        return QImage();
    image->setColorSpace(colorSpaceOf(thumbnail.get()));
    return std::move(*image);
}
