#include "imaging/CPicture.h"

#include "files/RawPath.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegStructure.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt 6 refuses by default to decode anything needing more than 128 MB, which already stops
// a 40-megapixel photo. Our own cap is checked on the header, so let Qt allocate what the
// largest allowed picture needs at 8 bytes a pixel (16 bits per channel).
void RaiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const qint64 megabytes = (CPicture::kMaxPixels * 8 + (1 << 20) - 1) >> 20;
        QImageReader::setAllocationLimit(int(megabytes));
    });
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool IsWithinCap(QSize size)
{
    return size.width() > 0 && size.height() > 0
            && qint64(size.width()) * size.height() <= CPicture::kMaxPixels;
}

QSize Transposed(QSize size, bool swap)
{
    return swap ? size.transposed() : size;
}

// Opens the file by its bytes (see RawPath), so a name that is not UTF-8 opens too. Only a
// regular file: a pipe put in a picture's place would block the reader for ever.
bool openRaw(QFile &file, const QString &path)
{
    const int fd = ::open(encodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

QString unreadableText()
{
    return QStringLiteral("Kein Bildformat, das Pixwand liest, oder die Datei ist beschädigt.");
}

// Each 8 x 8 block of a JPEG costs at least one bit of coded data, so a file much smaller
// than its declared size has lost its data: libjpeg would fill a 16000 x 16000 picture from
// a 535-byte file with grey, taking seconds and a gigabyte first.
qint64 smallestJpegBytes(QSize stored)
{
    const qint64 blocks = ((qint64(stored.width()) + 7) / 8) * ((qint64(stored.height()) + 7) / 8);
    return blocks / 8;
}

} // namespace

std::shared_ptr<const CPicture> CPicture::Open(const QString &path, QString *error)
{
    RaiseAllocationLimit();
    QFile file;
    if (!openRaw(file, path)) {
        SetError(error, unreadableText());
        return nullptr;
    }
    HeifDecoder::Header heif;
    const bool isHeif = HeifDecoder::isHeif(file.peek(32));
    if (isHeif && !HeifDecoder::readHeader(file, &heif)) {
        SetError(error, unreadableText());
        return nullptr;
    }
    QImageReader reader;
    if (!isHeif) {
        reader.setDevice(&file);
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead()) {
            SetError(error, unreadableText());
            return nullptr;
        }
    }
    const QSize stored = isHeif ? heif.size : reader.size();
    if (!stored.isValid()) {
        // A format that tells its size only by decoding; the allocation limit still holds.
        SetError(error, QStringLiteral("Die Bildgröße ist nicht lesbar"));
        return nullptr;
    }
    if (!IsWithinCap(stored)) {
        SetError(error,
                 QStringLiteral("Das Bild ist zu groß (%1 x %2 Pixel).")
                         .arg(QString::number(stored.width()), QString::number(stored.height())));
        return nullptr;
    }
    std::shared_ptr<CPicture> picture(new CPicture);
    picture->m_strPath = path;
    picture->m_format = isHeif ? heif.format : reader.format();
    picture->m_storedSize = stored;
    picture->m_isHeif = isHeif;
    // libheif turns HEIF pictures upright itself; Qt leaves that to us.
    picture->m_transformation
            = isHeif ? QImageIOHandler::TransformationNone : reader.transformation();
    picture->m_uprightSize = Transposed(stored, picture->SwapsAxes());
    return picture;
}

// libjpeg decodes at M/8 of the stored size (M = 1..8) for little more than the cost of
// reading the file. Qt picks M as ceil(8 / factor) from the size we ask for, so asking for
// floor(size * M / 8) gets exactly scale M and at most a one-pixel resize afterwards.
int CPicture::ShrinkNumerator(QSize minimumUprightSize) const
{
    if (!IsJpeg() || minimumUprightSize.isEmpty())
        return 8;
    const QSize minimum = Transposed(minimumUprightSize, SwapsAxes());
    for (int m = 1; m < 8; ++m) {
        const qint64 w = qint64(m_storedSize.width()) * m / 8;
        const qint64 h = qint64(m_storedSize.height()) * m / 8;
        if (w >= minimum.width() && h >= minimum.height())
            return m;
    }
    return 8;
}

QSize CPicture::DecodedSizeFor(QSize minimumUprightSize) const
{
    const int m = ShrinkNumerator(minimumUprightSize);
    const QSize stored(int(qint64(m_storedSize.width()) * m / 8),
                       int(qint64(m_storedSize.height()) * m / 8));
    return Transposed(stored, SwapsAxes());
}

QImage CPicture::Decode(QSize minimumUprightSize, QString *error) const
{
    RaiseAllocationLimit();
    QFile file;
    if (!openRaw(file, m_strPath)) {
        SetError(error, file.errorString());
        return QImage();
    }
    if (m_isHeif)
        return DecodeHeif(file, error);
    // A JPEG cut short decodes "successfully" with a grey bottom in Qt, so its structure is
    // checked first. The bytes are read once and decoded from memory.
    QByteArray bytes;
    QBuffer buffer;
    QIODevice *device = &file;
    if (IsJpeg()) {
        bytes = file.readAll();
        if (!JpegStructure::IsComplete(bytes) || bytes.size() < smallestJpegBytes(m_storedSize)) {
            SetError(error, QStringLiteral("Die JPEG-Datei ist unvollständig oder beschädigt"));
            return QImage();
        }
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        device = &buffer;
    }
    QImageReader reader(device, m_format);
    if (reader.size() != m_storedSize) {
        SetError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    reader.setAutoTransform(true);
    const int m = ShrinkNumerator(minimumUprightSize);
    // The scaled size applies before the rotation, so it is the stored orientation.
    if (m < 8)
        reader.setScaledSize(Transposed(DecodedSizeFor(minimumUprightSize), SwapsAxes()));
    QImage image;
    if (!reader.read(&image)) {
        SetError(error, reader.errorString());
        return QImage();
    }
    // A header that promises another size than the pixels have (a GIF whose screen is wider
    // than its frame) would make every output's geometry wrong: such a file is damaged.
    if (image.size() != DecodedSizeFor(minimumUprightSize)) {
        SetError(error, QStringLiteral("Die Bildgröße passt nicht zum Dateikopf"));
        return QImage();
    }
    return image;
}

// libheif reads the whole file from memory; a run counts those bytes in its budget already.
QImage CPicture::DecodeHeif(QFile &file, QString *error) const
{
    const QByteArray bytes = file.readAll();
    QImage image = HeifDecoder::decode(bytes, error);
    if (image.isNull())
        return image;
    if (image.size() != m_storedSize) {
        SetError(error, QStringLiteral("Die Datei hat sich geändert"));
        return QImage();
    }
    return image;
}

qint64 CPicture::DecodeBytesFor(QSize minimumUprightSize) const
{
    const QSize decoded = DecodedSizeFor(minimumUprightSize);
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    return pixels * (m_isHeif ? HeifDecoder::kPeakBytesPerPixel : 4);
}
