#include "imaging/EmbeddedMetadata.h"

#include <QBuffer>
#include <QIODevice>
#include <QMap>

#include <optional>

namespace {

// A profile beyond this is no real profile (large table-based ones have a few hundred kB).
constexpr qint64 kMaxProfileBytes = qint64(16) << 20;
constexpr qint64 kMaxExifBytes = qint64(1) << 20;
// Segments, chunks or fill bytes walked before giving up: a file of nothing but fill bytes
// must not cost a seek per byte.
constexpr int kMaxSteps = 1 << 20;

quint32 readUnsigned(const QByteArray &bytes, qsizetype at, int size, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const quint32 byte = quint8(bytes.at(at + (bigEndian ? i : size - 1 - i)));
        value = (value << 8) | byte;
    }
    return value;
}

// Reads exactly size bytes at offset, or nothing.
std::optional<QByteArray> readAt(QIODevice &device, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !device.seek(offset))
        return std::nullopt;
    QByteArray bytes = device.read(size);
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

// One entry of the first image directory of a TIFF structure that starts at base.
struct IfdEntry
{
    quint16 type = 0;
    quint32 count = 0;
    QByteArray field; // the four bytes that hold the value or its offset
    bool bigEndian = false;
};

std::optional<IfdEntry> findFirstIfdEntry(QIODevice &device, qint64 base, quint16 tag)
{
    const std::optional<QByteArray> header = readAt(device, base, 8);
    if (!header)
        return std::nullopt;
    bool bigEndian = false;
    if (header->startsWith("MM"))
        bigEndian = true;
    else if (!header->startsWith("II"))
        return std::nullopt;
    if (readUnsigned(*header, 2, 2, bigEndian) != 42)
        return std::nullopt;
    const qint64 ifd = base + readUnsigned(*header, 4, 4, bigEndian);
    const std::optional<QByteArray> countBytes = readAt(device, ifd, 2);
    if (!countBytes)
        return std::nullopt;
    const int count = int(readUnsigned(*countBytes, 0, 2, bigEndian));
    const std::optional<QByteArray> entries = readAt(device, ifd + 2, qint64(count) * 12);
    if (!entries)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(i) * 12;
        if (readUnsigned(*entries, at, 2, bigEndian) != tag)
            continue;
        IfdEntry entry;
        entry.type = quint16(readUnsigned(*entries, at + 2, 2, bigEndian));
        entry.count = readUnsigned(*entries, at + 4, 4, bigEndian);
        entry.field = entries->mid(at + 8, 4);
        entry.bigEndian = bigEndian;
        return entry;
    }
    return std::nullopt;
}

// A TIFF file's profile: tag 34675, bytes (type UNDEFINED) stored at an offset.
QByteArray tiffProfile(QIODevice &device)
{
    const std::optional<IfdEntry> entry = findFirstIfdEntry(device, 0, 34675);
    if (!entry || entry->count <= 4 || entry->count > kMaxProfileBytes)
        return QByteArray();
    const qint64 offset = readUnsigned(entry->field, 0, 4, entry->bigEndian);
    return readAt(device, offset, entry->count).value_or(QByteArray());
}

// JPEG: the profile is split over APP2 segments "ICC_PROFILE\0" with a sequence number and
// the number of parts; the segments before the first scan are all there is. Qt reads the
// orientation of a JPEG itself.
EmbeddedMetadata jpegMetadata(QIODevice &device)
{
    EmbeddedMetadata metadata;
    QMap<int, QByteArray> parts;
    int partCount = 0;
    qint64 at = 2;
    for (int step = 0; step < kMaxSteps; ++step) {
        const std::optional<QByteArray> marker = readAt(device, at, 4);
        if (!marker || quint8(marker->at(0)) != 0xFF)
            break;
        const quint8 code = quint8(marker->at(1));
        if (code == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (code == 0xDA || code == 0xD9)
            break;
        const qint64 length = readUnsigned(*marker, 2, 2, true);
        if (length < 2)
            break;
        if (code == 0xE2) {
            const std::optional<QByteArray> body = readAt(device, at + 4, length - 2);
            if (!body)
                break;
            if (body->startsWith(QByteArrayView("ICC_PROFILE\0", 12)) && body->size() > 14) {
                partCount = quint8(body->at(13));
                parts.insert(quint8(body->at(12)), body->mid(14));
            }
        }
        at += 2 + length;
    }
    if (partCount > 0 && parts.size() == partCount && parts.firstKey() == 1
        && parts.lastKey() == partCount) {
        for (const QByteArray &part : std::as_const(parts))
            metadata.iccProfile += part;
    }
    return metadata;
}

// iCCP: a name, a zero byte, the compression method (0, zlib) and the compressed profile.
QByteArray inflatePngProfile(const QByteArray &data)
{
    const qsizetype nameEnd = data.indexOf('\0');
    if (nameEnd < 1 || nameEnd + 2 >= data.size() || data.at(nameEnd + 1) != 0)
        return QByteArray();
    const QByteArray compressed = data.mid(nameEnd + 2);
    // qUncompress wants the size in front; it grows its buffer when the guess is short.
    QByteArray sized(4, '\0');
    const quint32 guess = quint32(qMin<qint64>(compressed.size() * qint64(4), kMaxProfileBytes));
    for (int i = 0; i < 4; ++i)
        sized[i] = char((guess >> (24 - 8 * i)) & 0xFF);
    const QByteArray profile = qUncompress(sized + compressed);
    return profile.size() <= kMaxProfileBytes ? profile : QByteArray();
}

EmbeddedMetadata pngMetadata(QIODevice &device)
{
    EmbeddedMetadata metadata;
    for (qint64 at = 8, step = 0; step < kMaxSteps; ++step) {
        const std::optional<QByteArray> header = readAt(device, at, 8);
        if (!header)
            break;
        const qint64 length = readUnsigned(*header, 0, 4, true);
        const QByteArray type = header->mid(4, 4);
        if (type == "IEND")
            break;
        if ((type == "iCCP" && length <= kMaxProfileBytes)
            || (type == "eXIf" && length <= kMaxExifBytes)) {
            const std::optional<QByteArray> data = readAt(device, at + 8, length);
            if (!data)
                break;
            if (type == "iCCP")
                metadata.iccProfile = inflatePngProfile(*data);
            else
                metadata.exifOrientation = exifOrientationOf(*data);
        }
        at += 12 + length;
    }
    return metadata;
}

// A RIFF file of chunks: four letters, a little-endian size, the data padded to even.
EmbeddedMetadata webpMetadata(QIODevice &device)
{
    EmbeddedMetadata metadata;
    for (qint64 at = 12, step = 0; step < kMaxSteps; ++step) {
        const std::optional<QByteArray> header = readAt(device, at, 8);
        if (!header)
            break;
        const qint64 length = readUnsigned(*header, 4, 4, false);
        const QByteArray type = header->left(4);
        if ((type == "ICCP" && length <= kMaxProfileBytes)
            || (type == "EXIF" && length <= kMaxExifBytes)) {
            const std::optional<QByteArray> data = readAt(device, at + 8, length);
            if (!data)
                break;
            if (type == "ICCP")
                metadata.iccProfile = *data;
            else
                metadata.exifOrientation = exifOrientationOf(*data);
        }
        at += 8 + length + (length & 1);
    }
    return metadata;
}

} // namespace

int exifOrientationOf(const QByteArray &exif)
{
    QByteArray tiff = exif;
    if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
        tiff.remove(0, 6);
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<IfdEntry> entry = findFirstIfdEntry(buffer, 0, 0x0112);
    if (!entry || entry->type != 3 || entry->count != 1)
        return 0;
    const int orientation = int(readUnsigned(entry->field, 0, 2, entry->bigEndian));
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

QImageIOHandler::Transformations transformationForExif(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

EmbeddedMetadata readEmbeddedMetadata(QIODevice &device, const QByteArray &format)
{
    if (format == "jpeg")
        return jpegMetadata(device);
    if (format == "png")
        return pngMetadata(device);
    if (format == "webp")
        return webpMetadata(device);
    if (format == "tiff")
        return {tiffProfile(device), 0};
    return {};
}
