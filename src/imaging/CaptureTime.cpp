#include "imaging/CaptureTime.h"

#include "files/KnownFile.h"
#include "files/RawPath.h"
#include "imaging/Exiv2Setup.h"
#include "imaging/JpegXlDecoder.h"
#include "imaging/PictureFormat.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace {

void prepareLibraries()
{
    prepareExiv2();
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

QString valueOf(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return QString();
    return QString::fromStdString(found->toString()).trimmed();
}

std::optional<qint64> timeOf(const Exiv2::ExifData &exif)
{
    return CaptureTime::fromFields(valueOf(exif, "Exif.Photo.DateTimeOriginal"),
                                   valueOf(exif, "Exif.Photo.SubSecTimeOriginal"),
                                   valueOf(exif, "Exif.Photo.OffsetTimeOriginal"));
}

// The open file as a name the libraries can open: the kernel opens the very file of the
// descriptor again, wherever its name now leads and whatever bytes the name is made of.
std::string nameOf(const QFile &file)
{
    return "/proc/self/fd/" + std::to_string(file.handle());
}

// The EXIF structure alone, from its TIFF header on.
std::optional<qint64> timeOfTiff(QByteArrayView tiff)
{
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.data()),
                              uint32_t(tiff.size()));
    return timeOf(exif);
}

// An EXIF block as HEIF keeps it: the offset of the TIFF header behind its first four bytes,
// then the TIFF structure.
std::optional<qint64> timeOfBlock(const QByteArray &block)
{
    const quint32 skip = (quint32(quint8(block.at(0))) << 24) | (quint32(quint8(block.at(1))) << 16)
            | (quint32(quint8(block.at(2))) << 8) | quint32(quint8(block.at(3)));
    if (skip > quint32(block.size() - 4))
        return std::nullopt;
    return timeOfTiff(QByteArrayView(block).sliced(4 + skip));
}

// HEIC and AVIF keep the EXIF block as an item of its own, which exiv2 of Debian 12 does not
// read from every such file; libheif hands it over whole.
std::optional<qint64> heifTime(const std::string &name)
{
    heif_context *raw = heif_context_alloc();
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(raw, heif_context_free);
    if (heif_context_read_from_file(raw, name.c_str(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *handleRaw = nullptr;
    if (heif_context_get_primary_image_handle(raw, &handleRaw).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle *)> handle(
            handleRaw, heif_image_handle_release);
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handleRaw, "Exif", &id, 1) != 1)
        return std::nullopt;
    const size_t size = heif_image_handle_get_metadata_size(handleRaw, id);
    if (size < 4 || size > (size_t(1) << 24))
        return std::nullopt;
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handleRaw, id, block.data()).code != heif_error_Ok)
        return std::nullopt;
    return timeOfBlock(block);
}

// JPEG XL keeps it in a box of the container, which exiv2 0.27 reads only with its BMFF reader
// switched on (it is off unless asked for); libjxl hands the box over whole, also when it is
// stored compressed.
std::optional<qint64> jpegXlTime(QFile &file)
{
    const QByteArray tiff = JpegXlDecoder::exifBlock(file);
    if (tiff.isEmpty())
        return std::nullopt;
    return timeOfTiff(tiff);
}

} // namespace

std::optional<qint64> CaptureTime::fromFields(const QString &dateTime, const QString &subSeconds,
                                              const QString &offset)
{
    static const QRegularExpression datePattern(
            QStringLiteral("^(\\d{4}):(\\d{2}):(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch date = datePattern.match(dateTime);
    if (!date.hasMatch())
        return std::nullopt;
    const QDate day(date.captured(1).toInt(), date.captured(2).toInt(), date.captured(3).toInt());
    const QTime time(date.captured(4).toInt(), date.captured(5).toInt(), date.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // "25" are 250 ms: the digits are a decimal fraction of the second.
    static const QRegularExpression digits(QStringLiteral("^\\d+"));
    const QString fraction = digits.match(subSeconds).captured(0).left(3);
    const int milliseconds
            = fraction.isEmpty() ? 0 : fraction.leftJustified(3, QLatin1Char('0')).toInt();
    static const QRegularExpression offsetPattern(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch zone = offsetPattern.match(offset);
    if (zone.hasMatch()) {
        const int seconds = (zone.captured(2).toInt() * 60 + zone.captured(3).toInt()) * 60;
        const qint64 ahead = qint64(zone.captured(1) == QLatin1String("-") ? -seconds : seconds);
        return QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch() - ahead * 1000 + milliseconds;
    }
    const QDateTime local(day, time, Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch() + milliseconds;
}

std::optional<qint64> CaptureTime::fromExif(const KnownFile &known)
{
    QFile file;
    if (!known.openUnchanged(file))
        return std::nullopt;
    prepareLibraries();
    try {
        const QByteArray head = file.peek(kFormatHeadBytes);
        if (head.mid(4, 4) == "ftyp")
            return heifTime(nameOf(file));
        if (pictureFormatOf(head) == "jxl")
            return jpegXlTime(file);
        auto image = Exiv2::ImageFactory::open(nameOf(file));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        return timeOf(image->exifData());
    } catch (...) {
        // A file exiv2 cannot parse (or too big to map) simply has no capture time of its own.
        return std::nullopt;
    }
}

qint64 CaptureTime::of(const KnownFile &file)
{
    if (const std::optional<qint64> exif = fromExif(file))
        return *exif;
    const FileIdentity &identity = file.identity();
    return identity.modifiedSeconds * 1000 + identity.modifiedNanoseconds / 1000000;
}

qint64 CaptureTime::ofUnopened(const QString &path)
{
    struct stat info;
    if (::lstat(encodePath(path).constData(), &info) != 0)
        return 0;
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}
