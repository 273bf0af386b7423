#include "imaging/PictureFile.h"

#include "files/ErrorText.h"
#include "files/RawPath.h"
#include "imaging/BmpStructure.h"
#include "imaging/ColourManagement.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegStructure.h"
#include "imaging/PictureFormat.h"
#include "imaging/PngRows.h"
#include "imaging/Resampling.h"
#include "imaging/TiffDecoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <webp/decode.h>

namespace {

// Qt 6 refuses by default to decode anything needing more than 128 MB, which already stops
// a 40-megapixel photo. Our own cap is checked on the header, so let Qt allocate what the
// largest allowed picture needs at 8 bytes a pixel (16 bits per channel).
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const qint64 megabytes = (PictureFile::kMaxPixels * 8 + (1 << 20) - 1) >> 20;
        QImageReader::setAllocationLimit(int(megabytes));
    });
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isWithinCap(QSize size)
{
    return size.width() > 0 && size.height() > 0
            && qint64(size.width()) * size.height() <= PictureFile::kMaxPixels;
}

QSize transposed(QSize size, bool swap)
{
    return swap ? size.transposed() : size;
}

// The smallest size of picture's shape that is at least minimum both ways, in whole numbers
// so that a minimum already of that shape comes back as it is.
QSize coveringSize(QSize picture, QSize minimum)
{
    const qint64 w = picture.width(), h = picture.height();
    if (qint64(minimum.width()) * h >= qint64(minimum.height()) * w)
        return QSize(minimum.width(), int((h * minimum.width() + w - 1) / w));
    return QSize(int((w * minimum.height() + h - 1) / h), minimum.height());
}

PictureOpening refused(PictureStatus status, const QString &reason)
{
    return {nullptr, status, reason};
}

QString unreadableText()
{
    return QStringLiteral("Kein Bildformat, das Pixwand liest, oder die Datei ist beschädigt.");
}

// A file whose content shows no picture, or that cannot be reached: its name says whether the
// user meant it as a picture (which then keeps its place) or it is folder junk.
PictureOpening refusedByName(const QString &path, PictureStatus meantAsPicture,
                             const QString &reason)
{
    return refused(hasPictureExtension(path) ? meantAsPicture : PictureStatus::NoPicture, reason);
}

// Finds the file behind a listed path without opening anything: a link is resolved here once
// (every later open refuses links), and what is no regular file is never opened, as opening
// a device can do something. Sets *filePath, or gives the refusal.
std::optional<PictureOpening> reachFile(const QString &path, QString *filePath)
{
    const QByteArray bytes = encodePath(path);
    struct stat info;
    errno = 0;
    if (::lstat(bytes.constData(), &info) != 0) {
        if (errno == ENAMETOOLONG)
            return refusedByName(path, PictureStatus::Unreadable,
                                 QStringLiteral("Der Pfad ist zu lang."));
        return refused(PictureStatus::Unreadable, unreadableText());
    }
    *filePath = path;
    if (S_ISLNK(info.st_mode)) {
        char *resolved = ::realpath(bytes.constData(), nullptr);
        if (!resolved || ::stat(resolved, &info) != 0) {
            const bool tooLong = errno == ENAMETOOLONG;
            std::free(resolved);
            return refusedByName(path, PictureStatus::Unreadable,
                                 tooLong ? QStringLiteral("Der Pfad ist zu lang.")
                                         : QStringLiteral("Die Verknüpfung zeigt auf nichts."));
        }
        *filePath = decodePath(QByteArray(resolved));
        std::free(resolved);
    }
    if (!S_ISREG(info.st_mode))
        return refused(PictureStatus::NoPicture,
                       QStringLiteral("Keine gewöhnliche Datei, sondern ein Verzeichnis, eine "
                                      "Pipe oder ein Gerät."));
    return std::nullopt;
}

// The open's failures that mean another thing stands where the file was.
bool isReplaced(int problem)
{
    return problem == ENOENT || problem == ELOOP || problem == ENOTDIR || problem == ENXIO
            || problem == kNotARegularFile;
}

// Each 8 x 8 block of a JPEG costs at least one bit of coded data, so a file much smaller
// than its declared size has lost its data: libjpeg would fill a 16000 x 16000 picture from
// a 535-byte file with grey, taking seconds and a gigabyte first.
qint64 smallestJpegBytes(QSize stored)
{
    const qint64 blocks = ((qint64(stored.width()) + 7) / 8) * ((qint64(stored.height()) + 7) / 8);
    return blocks / 8;
}

// The pixels converted from profile to sRGB by LittleCMS. Qt's own colour space stands in
// where the file has no profile (a PNG with only a gamma, a HEIF with an nclx box).
QImage inSRgb(QImage image, QByteArray profile)
{
    if (profile.isEmpty() && image.colorSpace().isValid()
        && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        profile = image.colorSpace().iccProfile();
    return convertToSRgb(std::move(image), profile);
}

} // namespace

PictureOpening PictureFile::open(const QString &path)
{
    raiseAllocationLimit();
    QString filePath;
    if (std::optional<PictureOpening> refusal = reachFile(path, &filePath))
        return std::move(*refusal);
    QFile file;
    FileIdentity identity;
    if (openPictureFile(file, filePath, &identity) != 0)
        return refused(PictureStatus::Unreadable, unreadableText());
    // The first bytes decide the format, never the name, and only formats of our table are
    // read: Qt's guess from the content takes some junk for a TGA or WBMP.
    const QByteArray head = file.peek(qMax(kFormatHeadBytes, BmpStructure::kHeadBytes));
    // An empty x.jpg may be a copy cut off before its first byte, so it is judged a damaged
    // picture; an empty .nomedia is junk that phones leave.
    if (head.isEmpty())
        return refusedByName(path, PictureStatus::Damaged, QStringLiteral("Die Datei ist leer."));
    const QByteArray format = pictureFormatOf(head);
    if (format.isEmpty())
        return refusedByName(path, PictureStatus::Damaged, noPictureText());
    const bool isHeif = format == "heif";
    HeifDecoder::Header heif;
    if (isHeif && !HeifDecoder::readHeader(file, &heif))
        return refused(PictureStatus::Damaged, unreadableText());
    QImageReader reader;
    if (!isHeif) {
        reader.setDevice(&file);
        reader.setFormat(format);
        if (!reader.canRead())
            return refused(PictureStatus::Damaged, unreadableText());
    }
    const QSize stored = isHeif ? heif.size : storedSize(reader);
    // A format that tells its size only by decoding; the allocation limit still holds.
    if (!stored.isValid())
        return refused(PictureStatus::Damaged, QStringLiteral("Die Bildgröße ist nicht lesbar"));
    if (!isWithinCap(stored))
        return refused(
                PictureStatus::TooLarge,
                QStringLiteral("Das Bild ist zu groß (%1 x %2 Pixel).")
                        .arg(QString::number(stored.width()), QString::number(stored.height())));
    if (const QString problem
        = format == "bmp" ? BmpStructure::problem(head, file.size()) : QString();
        !problem.isEmpty())
        return refused(PictureStatus::Damaged, problem);
    std::shared_ptr<PictureFile> picture(new PictureFile);
    picture->m_path = path;
    picture->m_filePath = filePath;
    picture->m_identity = identity;
    picture->m_format = isHeif ? heif.format : format;
    picture->m_storedSize = stored;
    picture->m_isHeif = isHeif;
    // libheif turns HEIF pictures upright itself; Qt leaves that to us.
    picture->m_transformation
            = isHeif ? QImageIOHandler::TransformationNone : reader.transformation();
    // Qt's reader has read on; the chunks these look at stand at the start.
    file.seek(0);
    if (format == "webp")
        picture->readWebpFeatures(file);
    // The chunks before the pixels fit in this unless a big profile stands among them; such a
    // PNG is decoded whole, as an interlaced one.
    constexpr qint64 kPngHeadBytes = 64 * 1024;
    picture->m_scalesPng = format == "png" && PngRows::canRead(file.peek(kPngHeadBytes));
    if (!isHeif && picture->m_transformation == QImageIOHandler::TransformationNone
        && (format == "png" || format == "webp")) {
        // Qt ignores the orientation of these two formats; we turn them ourselves.
        picture->m_transformation
                = transformationForExif(readEmbeddedMetadata(file, format).exifOrientation);
        picture->m_turnsItself = true;
    }
    picture->m_uprightSize = transposed(stored, picture->swapsAxes());
    return {std::move(picture), PictureStatus::Picture, QString()};
}

// A top-down BMP (valid by the format) has a negative height in its header; Qt reports it
// as it stands but decodes the picture right.
QSize PictureFile::storedSize(QImageReader &reader)
{
    QSize size = reader.size();
    if (reader.format() == "bmp" && size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

// The features sit in the first chunks; a profile of more than this before the picture's own
// chunk leaves the file to Qt, at full size as before.
void PictureFile::readWebpFeatures(QFile &file)
{
    constexpr qint64 kFeatureBytes = 256 * 1024;
    const QByteArray head = file.peek(kFeatureBytes);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()),
                        &features)
                != VP8_STATUS_OK
        || features.has_animation || QSize(features.width, features.height) != m_storedSize)
        return;
    m_scalesWebp = true;
    // libwebp rescales row by row, but a lossless picture is first decoded whole at four bytes
    // a pixel (its back references reach anywhere above), and a lossy one's alpha plane whole
    // at one.
    m_webpHeldBytesPerPixel = features.format == 2 ? 4 : features.has_alpha ? 1 : 0;
}

// libjpeg decodes at M/8 of the stored size (M = 1..8) for little more than the cost of
// reading the file. Qt picks M as ceil(8 / factor) from the size we ask for, so asking for
// floor(size * M / 8) gets exactly scale M and at most a one-pixel resize afterwards.
// Only 1/8, 1/4, 1/2 and 1/1 are asked for: libjpeg-turbo decodes those through its SIMD
// paths, the others through a generic one that is slower and softer (a 5/8 decode is slower
// than the whole picture, and the outputs scaled from it lose a dB against a Lanczos
// reference). A still WebP is shrunk by libwebp to the same sizes, which keeps the outputs
// scaled from the same kind of source as a JPEG's.
//
// A huge picture whose largest output needs more than half of it would be decoded whole:
// a gigabyte for 16000 x 16000 pixels. There the smallest of 5/8, 6/8 and 7/8 that serves is
// taken instead; the slower path costs a few seconds once, and the output is still scaled
// from more pixels than it has.
int PictureFile::shrinkNumerator(QSize minimumUprightSize) const
{
    if (!(isJpeg() || m_scalesWebp) || minimumUprightSize.isEmpty())
        return 8;
    const QSize minimum = transposed(minimumUprightSize, swapsAxes());
    const auto serves = [&](int m) {
        return qint64(m_storedSize.width()) * m / 8 >= minimum.width()
                && qint64(m_storedSize.height()) * m / 8 >= minimum.height();
    };
    for (int m = 1; m < 8; m *= 2) {
        if (serves(m))
            return m;
    }
    if (qint64(m_storedSize.width()) * m_storedSize.height() > kLargePixels) {
        for (int m = 5; m < 8; ++m) {
            if (serves(m))
                return m;
        }
    }
    return 8;
}

QSize PictureFile::decodedSizeFor(QSize minimumUprightSize) const
{
    if (m_scalesPng && !minimumUprightSize.isEmpty()) {
        const QSize scaled = coveringSize(m_uprightSize, minimumUprightSize);
        if (scaled.width() < m_uprightSize.width() && scaled.height() < m_uprightSize.height())
            return scaled;
    }
    const int m = shrinkNumerator(minimumUprightSize);
    const QSize stored(int(qint64(m_storedSize.width()) * m / 8),
                       int(qint64(m_storedSize.height()) * m / 8));
    return transposed(stored, swapsAxes());
}

bool PictureFile::openUnchanged(QFile &file, QString *error) const
{
    FileIdentity found;
    const int problem = openPictureFile(file, m_filePath, &found);
    if (problem == 0 && found == m_identity)
        return true;
    file.close();
    setError(error,
             problem == 0 || isReplaced(problem)
                     ? QStringLiteral("Die Datei %1 hat sich seit dem Einlesen geändert.")
                               .arg(displayPath(m_path))
                     : QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                               .arg(displayPath(m_path), errorText(problem)));
    return false;
}

bool PictureFile::readBytes(QByteArray *bytes, QString *error) const
{
    QFile file;
    if (!openUnchanged(file, error))
        return false;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error,
                 QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                         .arg(displayPath(m_path), file.errorString()));
        return false;
    }
    // Written to while it was read: the bytes may be half the old and half the new picture.
    struct stat info;
    if (bytes->size() != m_identity.size || ::fstat(file.handle(), &info) != 0
        || FileIdentity::of(info) != m_identity) {
        bytes->clear();
        setError(error,
                 QStringLiteral("Die Datei %1 hat sich seit dem Einlesen geändert.")
                         .arg(displayPath(m_path)));
        return false;
    }
    return true;
}

QImage PictureFile::decode(QSize minimumUprightSize, QString *error) const
{
    QByteArray bytes;
    if (!readBytes(&bytes, error))
        return QImage();
    return decodeFrom(bytes, minimumUprightSize, error);
}

QImage PictureFile::decodeFrom(const QByteArray &bytes, QSize minimumUprightSize,
                               QString *error) const
{
    raiseAllocationLimit();
    if (m_isHeif)
        return decodeHeif(bytes, error);
    // A JPEG cut short decodes "successfully" with a grey bottom in Qt, so its structure is
    // checked first.
    if (isJpeg()
        && (!JpegStructure::isComplete(bytes) || bytes.size() < smallestJpegBytes(m_storedSize))) {
        setError(error, QStringLiteral("Die JPEG-Datei ist unvollständig oder beschädigt"));
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes); // shares the bytes, copies nothing
    buffer.open(QIODevice::ReadOnly);
    const EmbeddedMetadata metadata = readEmbeddedMetadata(buffer, m_format);
    buffer.seek(0);
    QImage image = m_format == "tiff" && needsLibtiff(bytes) ? decodeTiff(bytes, error)
            : m_scalesWebp ? decodeWebp(bytes, minimumUprightSize, error)
            : m_scalesPng && decodedSizeFor(minimumUprightSize) != m_uprightSize
            ? decodePng(bytes, minimumUprightSize, error)
            : decodeWithQt(buffer, minimumUprightSize, error);
    if (image.isNull())
        return image;
    // A header that promises another size than the pixels have (a GIF whose screen is wider
    // than its frame) would make every output's geometry wrong: such a file is damaged.
    if (image.size() != decodedSizeFor(minimumUprightSize)) {
        setError(error, QStringLiteral("Die Bildgröße passt nicht zum Dateikopf"));
        return QImage();
    }
    // On the decoded picture, which JPEG has already shrunk: the conversion's cost grows
    // with the pixels.
    return inSRgb(std::move(image), metadata.iccProfile);
}

QImage PictureFile::decodeWithQt(QIODevice &device, QSize minimumUprightSize, QString *error) const
{
    QImageReader reader(&device, m_format);
    if (storedSize(reader) != m_storedSize) {
        setError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    reader.setAutoTransform(true);
    const int m = shrinkNumerator(minimumUprightSize);
    // The scaled size applies before the rotation, so it is the stored orientation.
    if (m < 8)
        reader.setScaledSize(transposed(decodedSizeFor(minimumUprightSize), swapsAxes()));
    QImage image;
    if (!reader.read(&image)) {
        setError(error, reader.errorString());
        return QImage();
    }
    return m_turnsItself ? turnedUpright(std::move(image)) : image;
}

QImage PictureFile::decodeTiff(const QByteArray &bytes, QString *error) const
{
    QImage image = ::decodeWithLibtiff(bytes, error);
    if (!image.isNull() && image.size() != m_storedSize) {
        setError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    return turnedUpright(std::move(image));
}

// Straight into the image at the size needed: Qt's reader would decode the whole picture
// first, a gigabyte for the largest. Same pixel format as Qt's reader gives.
QImage PictureFile::decodeWebp(const QByteArray &bytes, QSize minimumUprightSize,
                               QString *error) const
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const auto size = size_t(bytes.size());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)
        || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK
        || config.input.has_animation) {
        setError(error, QStringLiteral("Die WebP-Datei ist unvollständig oder beschädigt"));
        return QImage();
    }
    if (QSize(config.input.width, config.input.height) != m_storedSize) {
        setError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    // The scaled size applies before the rotation, so it is the stored orientation.
    const QSize stored = transposed(decodedSizeFor(minimumUprightSize), swapsAxes());
    QImage image(stored, config.input.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("Zu wenig Speicher für das Bild"));
        return QImage();
    }
    if (stored != m_storedSize) {
        config.options.use_scaling = 1;
        config.options.scaled_width = stored.width();
        config.options.scaled_height = stored.height();
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    config.output.colorspace = MODE_BGRA;
#else
    config.output.colorspace = MODE_ARGB;
#endif
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        setError(error, QStringLiteral("Die WebP-Datei ist unvollständig oder beschädigt"));
        return QImage();
    }
    return turnedUpright(std::move(image));
}

// Scaled while it is read, a row at a time, with the filter of the outputs: a PNG has no
// cheap smaller decode, and Qt's reader would hold the whole picture.
QImage PictureFile::decodePng(const QByteArray &bytes, QSize minimumUprightSize,
                              QString *error) const
{
    const QSize stored = transposed(decodedSizeFor(minimumUprightSize), swapsAxes());
    // The bytes are the file whose head PngRows accepted at the open.
    const std::unique_ptr<PngRows> rows = PngRows::open(bytes);
    if (!rows) {
        setError(error, QStringLiteral("Die PNG-Datei ist unvollständig oder beschädigt"));
        return QImage();
    }
    if (rows->size() != m_storedSize) {
        setError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    QImage image = resampleLanczos(*rows, stored);
    if (image.isNull()) {
        setError(error, QStringLiteral("Die PNG-Datei ist unvollständig oder beschädigt"));
        return image;
    }
    return turnedUpright(std::move(image));
}

// The turn Qt's readers make with automatic transformation: mirror and flip first, then a
// quarter turn clockwise.
QImage PictureFile::turnedUpright(QImage image) const
{
    if (image.isNull() || m_transformation == QImageIOHandler::TransformationNone)
        return image;
    image = std::move(image).mirrored(
            m_transformation.testFlag(QImageIOHandler::TransformationMirror),
            m_transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (swapsAxes())
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// libheif reads the whole file from memory; a run counts those bytes in its budget already.
QImage PictureFile::decodeHeif(const QByteArray &bytes, QString *error) const
{
    QByteArray profile;
    QImage image = HeifDecoder::decode(bytes, error, &profile);
    if (image.isNull())
        return image;
    if (image.size() != m_storedSize) {
        setError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    return inSRgb(std::move(image), profile);
}

qint64 PictureFile::decodeBytesFor(QSize minimumUprightSize) const
{
    const QSize decoded = decodedSizeFor(minimumUprightSize);
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    const qint64 stored = qint64(m_storedSize.width()) * m_storedSize.height();
    return pixels * (m_isHeif ? HeifDecoder::kPeakBytesPerPixel : 4)
            + stored * m_webpHeldBytesPerPixel;
}
