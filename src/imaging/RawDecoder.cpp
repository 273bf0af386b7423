#include "imaging/RawDecoder.h"

#include "files/MemoryShortage.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/JpegReading.h"
#include "imaging/RawDataStream.h"

#include <QIODevice>

#include <libraw/libraw.h>

#include <memory>

namespace {

// What libraw reported through its callbacks while it worked, instead of printing it.
struct Reports
{
    bool damagedData = false;
    bool outOfMemory = false;
};

void noteDamagedData(void *reports, const char *, const int)
{
    static_cast<Reports *>(reports)->damagedData = true;
}

void noteOutOfMemory(void *reports, const char *, const char *)
{
    static_cast<Reports *>(reports)->outOfMemory = true;
}

// A LibRaw object set up as `dcraw_emu -w -o 1` (camera white balance, sRGB, 8 bits, the
// raw's own orientation), with PPG demosaicing and its messages going to reports. Big (a few
// hundred kilobytes of tables), so it lives on the heap.
std::unique_ptr<LibRaw> madeLibRaw(Reports &reports)
{
    auto raw = std::make_unique<LibRaw>();
    raw->set_dataerror_handler(noteDamagedData, &reports);
    raw->set_memerror_handler(noteOutOfMemory, &reports);
    libraw_output_params_t &params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1;
    params.output_bps = 8;
    params.user_qual = 2;
    return raw;
}

int orientationOfFlip(int flip)
{
    // libraw's flip as dcraw reads it from the EXIF orientation ("50132467"[orientation]).
    static const int orientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return orientations[flip & 7];
}

qint64 sensorBytesOf(const libraw_data_t &data)
{
    const qint64 pixels = qint64(data.sizes.raw_width) * data.sizes.raw_height;
    // A mosaic holds one 16-bit sample a pixel; Foveon and linear DNGs hold up to four.
    return pixels * (data.idata.filters ? 2 : 8);
}

// The half-size decode makes each 2 x 2 block of the mosaic one pixel. Where libraw turns or
// stretches the picture beyond that (Fuji's diagonal sensors, non-square pixels) the full
// size alone is offered, so a decoded size never differs from the one promised.
QSize halfSizeOf(const libraw_data_t &data, QSize upright)
{
    const bool turned = data.sizes.flip & 4;
    const QSize plain(data.sizes.width, data.sizes.height);
    if ((turned ? plain.transposed() : plain) != upright || !data.idata.filters)
        return QSize();
    const QSize half((plain.width() + 1) / 2, (plain.height() + 1) / 2);
    return turned ? half.transposed() : half;
}

// A shortage of memory reads as it does for every other format, so a run tells it alike.
Problem problemOf(int code, const Reports &reports)
{
    if (reports.outOfMemory || code == LIBRAW_UNSUFFICIENT_MEMORY)
        return Problem::because(outOfMemoryText());
    if (reports.damagedData && code == LIBRAW_SUCCESS)
        code = LIBRAW_DATA_ERROR;
    return Problem::because(RawDecoder::unreadableText(code));
}

struct MemoryImageFree
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};
using MemoryImage = std::unique_ptr<libraw_processed_image_t, MemoryImageFree>;

// libraw's packed RGB rows into Format_RGB32.
QImage imageOf(const libraw_processed_image_t &rgb)
{
    QImage image(rgb.width, rgb.height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const uchar *source = rgb.data;
    for (int y = 0; y < rgb.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < rgb.width; ++x, source += 3)
            line[x] = qRgb(source[0], source[1], source[2]);
    }
    return image;
}

bool isRgb8(const libraw_processed_image_t *image)
{
    return image && image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8
            && image->data_size >= unsigned(image->width) * image->height * 3;
}

// A thumbnail as stored: a JPEG through our own reader, a bitmap of 8-bit RGB copied.
QImage storedThumbnail(const libraw_processed_image_t *thumbnail)
{
    if (!thumbnail)
        return QImage();
    if (thumbnail->type == LIBRAW_IMAGE_JPEG) {
        const QByteArray bytes = QByteArray::fromRawData(
                reinterpret_cast<const char *>(thumbnail->data), qsizetype(thumbnail->data_size));
        Outcome<QImage> image = JpegReading::decode(bytes, 8);
        return image ? std::move(*image) : QImage();
    }
    return isRgb8(thumbnail) ? imageOf(*thumbnail) : QImage();
}

} // namespace

Outcome<PictureHeader> RawDecoder::readHeader(QIODevice &file)
{
    if (!file.seek(0))
        return Problem::because(unreadableText(LIBRAW_IO_ERROR));
    Reports reports;
    const std::unique_ptr<LibRaw> raw = madeLibRaw(reports);
    RawDataStream stream(file);
    const int opened = raw->open_datastream(&stream);
    if (opened != LIBRAW_SUCCESS)
        return problemOf(opened, reports);
    PictureHeader header;
    header.format = "raw";
    header.raw.sensorBytes = sensorBytesOf(raw->imgdata);
    const QSize sensor(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height);
    raw->adjust_sizes_info_only();
    header.storedSize = QSize(raw->imgdata.sizes.iwidth, raw->imgdata.sizes.iheight);
    header.raw.halfSize = halfSizeOf(raw->imgdata, header.storedSize);
    // A mosaic beyond our cap, whatever picture it declares inside its margins, is judged by
    // its own size, which the caller then refuses as too large before anything is unpacked.
    if (qint64(sensor.width()) * sensor.height() > kMaxPixels)
        header.storedSize = sensor;
    return header;
}

QImage RawDecoder::decodeThumbnail(QIODevice &file)
{
    Reports reports;
    const std::unique_ptr<LibRaw> raw = madeLibRaw(reports);
    RawDataStream stream(file);
    if (!file.seek(0) || raw->open_datastream(&stream) != LIBRAW_SUCCESS)
        return QImage();
    // A thumbnail that declares more than the file holds or than we decode is none: libraw
    // would allocate what it declares before reading.
    const libraw_thumbnail_t &declared = raw->imgdata.thumbnail;
    if (qint64(declared.tlength) > file.size()
        || qint64(declared.twidth) * declared.theight > kMaxPixels
        || raw->unpack_thumb() != LIBRAW_SUCCESS || reports.damagedData)
        return QImage();
    int code = LIBRAW_SUCCESS;
    const MemoryImage thumbnail(raw->dcraw_make_mem_thumb(&code));
    const QImage stored = storedThumbnail(thumbnail.get());
    PictureHeader turn;
    turn.transformation = transformationForExif(orientationOfFlip(raw->imgdata.sizes.flip));
    return turn.turnedUpright(stored);
}

QSize RawDecoder::decodedSize(QSize minimumUprightSize) const
{
    const QSize half = header().raw.halfSize;
    if (minimumUprightSize.isEmpty() || half.isEmpty() || half.width() < minimumUprightSize.width()
        || half.height() < minimumUprightSize.height())
        return header().uprightSize();
    return half;
}

qint64 RawDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize decoded = decodedSize(minimumUprightSize);
    return header().raw.sensorBytes
            + qint64(decoded.width()) * decoded.height() * kPeakBytesPerPixel;
}

Outcome<PictureDecoder::Pixels> RawDecoder::decodePixels(const QByteArray &bytes,
                                                         QSize minimumUprightSize) const
{
    Reports reports;
    const std::unique_ptr<LibRaw> raw = madeLibRaw(reports);
    raw->imgdata.params.half_size = decodedSize(minimumUprightSize) != header().uprightSize();
    // libraw only reads the buffer; its signature predates const.
    int code = raw->open_buffer(const_cast<char *>(bytes.constData()), size_t(bytes.size()));
    if (code != LIBRAW_SUCCESS)
        return problemOf(code, reports);
    // The mosaic is checked before it is unpacked: a file that changed since its header was
    // read may declare any size.
    if (sensorBytesOf(raw->imgdata) != header().raw.sensorBytes)
        return changed();
    code = raw->unpack();
    if (code == LIBRAW_SUCCESS && !reports.damagedData)
        code = raw->dcraw_process();
    if (code != LIBRAW_SUCCESS || reports.damagedData || reports.outOfMemory)
        return problemOf(code, reports);
    const MemoryImage rgb(raw->dcraw_make_mem_image(&code));
    if (!isRgb8(rgb.get()))
        return problemOf(code == LIBRAW_SUCCESS ? LIBRAW_UNSPECIFIED_ERROR : code, reports);
    // The mosaic and the working image go before our copy is made.
    raw->recycle();
    QImage image = imageOf(*rgb);
    if (image.isNull())
        return problemOf(LIBRAW_UNSUFFICIENT_MEMORY, reports);
    return Pixels {std::move(image), QByteArray()};
}

QString RawDecoder::unreadableText(int libRawCode)
{
    QString why;
    switch (libRawCode) {
    case LIBRAW_FILE_UNSUPPORTED:
    case LIBRAW_NOT_IMPLEMENTED:
        why = QStringLiteral("Das Format wird nicht unterstützt");
        break;
    case LIBRAW_TOO_BIG:
    case LIBRAW_MEMPOOL_OVERFLOW:
        why = QStringLiteral("Das Bild ist zu groß");
        break;
    case LIBRAW_UNSUFFICIENT_MEMORY:
        why = QStringLiteral("Nicht genug Arbeitsspeicher");
        break;
    case LIBRAW_CANCELLED_BY_CALLBACK:
        why = QStringLiteral("Abgebrochen");
        break;
    case LIBRAW_DATA_ERROR:
    case LIBRAW_IO_ERROR:
    case LIBRAW_BAD_CROP:
    case LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE:
        why = QStringLiteral("Die Daten sind beschädigt oder abgeschnitten");
        break;
    default:
        why = QStringLiteral("Unbekannter Fehler (libraw %1)").arg(libRawCode);
        break;
    }
    return QStringLiteral("Die Rohdatei kann nicht gelesen werden: %1.").arg(why);
}
