#include "imaging/JpegXlDecoder.h"

#include "files/MemoryShortage.h"

#include <QIODevice>

#include <jxl/decode.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

Problem damaged()
{
    return Problem::because(QStringLiteral("Die JPEG-XL-Datei ist unvollständig oder beschädigt"));
}

// libjxl tells a failed allocation apart from damaged data only through its allocator: an
// error after a refused allocation is the memory's fault, not the file's. libjxl 0.7 takes
// only its own structures from here; its frames come from malloc directly, so what keeps a
// decode within the memory is the run's budget, which peakBytes feeds.
struct Allocations
{
    bool failed = false;
};

void *allocate(void *opaque, size_t size)
{
    void *address = std::malloc(size);
    if (!address)
        static_cast<Allocations *>(opaque)->failed = true;
    return address;
}

void release(void *, void *address)
{
    std::free(address);
}

struct DecoderDestroy
{
    void operator()(JxlDecoder *decoder) const { JxlDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroy>;

Decoder created(Allocations &allocations)
{
    const JxlMemoryManager manager {&allocations, allocate, release};
    return Decoder(JxlDecoderCreate(&manager));
}

constexpr QByteArrayView kContainerSignature("\0\0\0\x0CJXL \r\n\x87\n", 12);

// The most bytes of boxes read before the codestream tells the size: a camera's EXIF and XMP
// take kilobytes; more is no picture we want to wait for.
constexpr qint64 kMaxHeadBytes = qint64(64) << 20;

// Feeds file to decoder a piece at a time until an event it subscribed to (or an error)
// comes; the bytes libjxl has not used yet are held for the next round. Every call of
// libjxl here runs on bytes held by this object.
//
// The input is marked as closed at the file's end only where libjxl needs that to finish
// the last box: a cut file with closed input is an API error, which libjxl prints on
// stderr, while an open one simply asks for more, which we take as damage.
class Feed
{
public:
    enum class End { LeftOpen, Closed };

    Feed(JxlDecoder *decoder, QIODevice &file, End end = End::LeftOpen)
        : m_decoder(decoder)
        , m_file(file)
        , m_end(end)
    { }

    JxlDecoderStatus next()
    {
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(m_decoder);
            if (status != JXL_DEC_NEED_MORE_INPUT || !readMore())
                return status;
        }
    }

private:
    bool readMore()
    {
        const size_t unused = m_held.isEmpty() ? 0 : JxlDecoderReleaseInput(m_decoder);
        m_held = m_held.right(qsizetype(unused));
        if (m_closed || m_read >= kMaxHeadBytes)
            return false;
        const QByteArray piece = m_file.read(m_piece);
        m_read += piece.size();
        m_piece = qMin<qint64>(m_piece * 2, 1 << 20);
        m_held.append(piece);
        JxlDecoderSetInput(m_decoder, reinterpret_cast<const uint8_t *>(m_held.constData()),
                           size_t(m_held.size()));
        if (piece.isEmpty() || m_file.atEnd()) {
            if (m_end == End::Closed)
                JxlDecoderCloseInput(m_decoder);
            m_closed = true;
        }
        return true;
    }

    JxlDecoder *m_decoder;
    QIODevice &m_file;
    QByteArray m_held;
    qint64 m_piece = 4096;
    qint64 m_read = 0;
    End m_end;
    bool m_closed = false;
};

bool isSRgb(const JxlColorEncoding &encoding)
{
    return encoding.color_space != JXL_COLOR_SPACE_UNKNOWN
            && encoding.color_space != JXL_COLOR_SPACE_XYB
            && encoding.white_point == JXL_WHITE_POINT_D65
            && (encoding.color_space == JXL_COLOR_SPACE_GRAY
                || encoding.primaries == JXL_PRIMARIES_SRGB)
            && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour space the pixels come in. A lossy picture is stored in libjxl's own space (XYB),
// which it turns into any space it can name: the original one where it can name it, so that
// colours beyond sRGB reach our conversion as a lossless picture's do, else sRGB (never the
// linear sRGB it would pick, which 8 bits would band in the shadows). A lossless one comes in
// its original space, with that profile (libjxl makes one for a space the file names without
// a profile). Empty for sRGB.
QByteArray dataProfile(JxlDecoder *decoder, const JxlBasicInfo &info)
{
    if (!info.uses_original_profile) {
        JxlColorEncoding preferred {};
        if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL,
                                               &preferred)
                    != JXL_DEC_SUCCESS
            || preferred.transfer_function == JXL_TRANSFER_FUNCTION_LINEAR) {
            preferred.color_space
                    = info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
            preferred.white_point = JXL_WHITE_POINT_D65;
            preferred.primaries = JXL_PRIMARIES_SRGB;
            preferred.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
            preferred.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
        }
        JxlDecoderSetPreferredColorProfile(decoder, &preferred);
    }
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding)
                == JXL_DEC_SUCCESS
        && isSRgb(encoding))
        return QByteArray();
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size)
                != JXL_DEC_SUCCESS
        || size == 0)
        return QByteArray();
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t *>(profile.data()), size)
        != JXL_DEC_SUCCESS)
        return QByteArray();
    return profile;
}

// Grey without alpha stays grey, so that a grey profile applies; everything else is RGBA.
QImage::Format formatFor(const JxlBasicInfo &info)
{
    if (info.alpha_bits > 0)
        return QImage::Format_RGBA8888;
    return info.num_color_channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGBX8888;
}

JxlPixelFormat pixelFormatOf(const QImage &image)
{
    const uint32_t channels = image.format() == QImage::Format_Grayscale8 ? 1 : 4;
    // Rows as the image lays them out, so libjxl writes straight into it.
    return JxlPixelFormat {channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN,
                           size_t(image.bytesPerLine())};
}

bool setOutput(JxlDecoder *decoder, QImage &image)
{
    const JxlPixelFormat format = pixelFormatOf(image);
    size_t needed = 0;
    return JxlDecoderImageOutBufferSize(decoder, &format, &needed) == JXL_DEC_SUCCESS
            && needed <= size_t(image.sizeInBytes())
            && JxlDecoderSetImageOutBuffer(decoder, &format, image.bits(), needed)
            == JXL_DEC_SUCCESS;
}

// The byte order of our other decoders' images, converted in place.
QImage inOurLayout(QImage image)
{
    if (image.format() == QImage::Format_RGBA8888)
        image.convertTo(QImage::Format_ARGB32);
    else if (image.format() == QImage::Format_RGBX8888)
        image.convertTo(QImage::Format_RGB32);
    return image;
}

bool isExifBox(JxlDecoder *decoder)
{
    JxlBoxType type;
    return JxlDecoderGetBoxType(decoder, type, JXL_TRUE) == JXL_DEC_SUCCESS
            && std::memcmp(type, "Exif", 4) == 0;
}

// The content of the current box, grown as libjxl asks for room; empty past the cap.
QByteArray boxContent(JxlDecoder *decoder, Feed &feed)
{
    constexpr qsizetype kMaxExifBytes = qsizetype(1) << 24;
    QByteArray content(4096, Qt::Uninitialized);
    qsizetype offset = 0;
    for (;;) {
        JxlDecoderSetBoxBuffer(decoder, reinterpret_cast<uint8_t *>(content.data()) + offset,
                               size_t(content.size() - offset));
        const JxlDecoderStatus status = feed.next();
        const size_t unused = JxlDecoderReleaseBoxBuffer(decoder);
        offset = content.size() - qsizetype(unused);
        if (status == JXL_DEC_BOX || status == JXL_DEC_SUCCESS) {
            content.truncate(offset);
            return content;
        }
        if (status != JXL_DEC_BOX_NEED_MORE_OUTPUT || content.size() >= kMaxExifBytes)
            return QByteArray();
        content.resize(content.size() * 2);
    }
}

// The box begins with the offset of the TIFF header behind its first four bytes.
QByteArray tiffOf(const QByteArray &box)
{
    if (box.size() < 4)
        return QByteArray();
    const quint32 skip = (quint32(quint8(box.at(0))) << 24) | (quint32(quint8(box.at(1))) << 16)
            | (quint32(quint8(box.at(2))) << 8) | quint32(quint8(box.at(3)));
    if (skip >= quint32(box.size() - 4))
        return QByteArray();
    return box.mid(4 + qsizetype(skip));
}

Outcome<JxlBasicInfo> basicInfoOf(QIODevice &file)
{
    Allocations allocations;
    const Decoder decoder = created(allocations);
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS)
        return Problem::because(outOfMemoryText());
    Feed feed(decoder.get(), file);
    JxlBasicInfo info;
    if (feed.next() != JXL_DEC_BASIC_INFO
        || JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
        return allocations.failed ? Problem::because(outOfMemoryText()) : damaged();
    return info;
}

// What libjxl 0.7 holds beside our image, a pixel, measured with heaptrack on pictures made
// by cjxl (12 and 48 megapixels, one thread): a picture in its original space is coded as
// whole planes of 32-bit numbers, one a channel (12.4 bytes for RGB, 16.5 with alpha). A
// picture in libjxl's own space (XYB) is mostly coded by blocks (VarDCT), which libjxl
// renders a group at a time (2.7 bytes), but the same header may hide whole planes (lossy
// modular: 18.6 bytes), and with alpha it keeps every channel whole (35 bytes). The basic
// info cannot tell the two codings apart, so the larger counts.
int heldBytesPerPixel(const JxlBasicInfo &info)
{
    const int extra = int(qMin<uint32_t>(info.num_extra_channels, 64));
    if (info.uses_original_profile)
        return 4 * (int(info.num_color_channels) + extra) + 1;
    return extra == 0 ? 19 : 36 + 4 * (extra - 1);
}

} // namespace

Outcome<PictureHeader> JpegXlDecoder::readHeader(QIODevice &file)
{
    const Outcome<JxlBasicInfo> info = basicInfoOf(file);
    if (!info)
        return info.problem();
    // Sizes reach 2^30 each way; PictureFile refuses anything beyond its cap before a decode.
    return PictureHeader {"jxl", QSize(int(info->xsize), int(info->ysize))};
}

Outcome<std::shared_ptr<const PictureDecoder>> JpegXlDecoder::forFile(QIODevice &file,
                                                                      const PictureHeader &header)
{
    const Outcome<JxlBasicInfo> info = basicInfoOf(file);
    if (!info)
        return info.problem();
    return std::shared_ptr<const PictureDecoder>(
            std::make_shared<const JpegXlDecoder>(header, heldBytesPerPixel(*info)));
}

JpegXlDecoder::JpegXlDecoder(PictureHeader header, int heldBytesPerPixel)
    : PictureDecoder(std::move(header))
    , m_heldBytesPerPixel(heldBytesPerPixel)
{ }

QByteArray JpegXlDecoder::exifBlock(QIODevice &file)
{
    // A bare codestream has no boxes.
    if (!file.peek(kContainerSignature.size()).startsWith(kContainerSignature))
        return QByteArray();
    Allocations allocations;
    const Decoder decoder = created(allocations);
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BOX) != JXL_DEC_SUCCESS
        || JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        return QByteArray();
    Feed feed(decoder.get(), file, Feed::End::Closed);
    JxlDecoderStatus status = feed.next();
    while (status == JXL_DEC_BOX) {
        if (isExifBox(decoder.get()))
            return tiffOf(boxContent(decoder.get(), feed));
        status = feed.next();
    }
    return QByteArray();
}

qint64 JpegXlDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize decoded = decodedSize(minimumUprightSize);
    return qint64(decoded.width()) * decoded.height() * (4 + m_heldBytesPerPixel);
}

Outcome<PictureDecoder::Pixels> JpegXlDecoder::decodePixels(const QByteArray &bytes, QSize) const
{
    Allocations allocations;
    const Decoder owner = created(allocations);
    JxlDecoder *decoder = owner.get();
    if (!decoder)
        return Problem::because(outOfMemoryText());
    if (JxlDecoderSubscribeEvents(decoder,
                                  JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
                != JXL_DEC_SUCCESS
        || JxlDecoderSetUnpremultiplyAlpha(decoder, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(decoder, reinterpret_cast<const uint8_t *>(bytes.constData()),
                              size_t(bytes.size()))
                != JXL_DEC_SUCCESS)
        return damaged();
    // The input stays open (see Feed): a file cut before its first frame ends then in
    // JXL_DEC_NEED_MORE_INPUT, without libjxl's own message on stderr.
    JxlBasicInfo info;
    Pixels pixels;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_BASIC_INFO:
            if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS)
                return damaged();
            if (QSize(int(info.xsize), int(info.ysize)) != header().storedSize)
                return changed();
            pixels.image = QImage(header().storedSize, formatFor(info));
            if (pixels.image.isNull())
                return Problem::because(outOfMemoryText());
            break;
        case JXL_DEC_COLOR_ENCODING:
            pixels.iccProfile = dataProfile(decoder, info);
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (!setOutput(decoder, pixels.image))
                return damaged();
            break;
        case JXL_DEC_FULL_IMAGE:
            // The first frame; an animation's others are never decoded.
            pixels.image = inOurLayout(std::move(pixels.image));
            return pixels;
        case JXL_DEC_ERROR:
            return allocations.failed ? Problem::because(outOfMemoryText()) : damaged();
        default:
            // Input that ends before the first frame does.
            return damaged();
        }
    }
}
