// Any bytes as a JPEG XL file: the signature decides, then reading the header a piece at a
// time, finding the EXIF box and decoding must fail cleanly or give a picture of the size the
// header promised.
#include "imaging/JpegXlDecoder.h"
#include "imaging/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        JpegXlDecoder::exifBlock(buffer);
    }

    const QString path = dir.filePath(QStringLiteral("fuzz.jxl"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const PictureOpening opening = PictureFile::open(path);
    if ((opening.file != nullptr) != (opening.status == PictureStatus::Picture)
        || opening.reason.isEmpty() != (opening.status == PictureStatus::Picture))
        std::abort();
    const auto &picture = opening.file;
    if (!picture)
        return 0;
    const QSize upright = picture->size();
    if (upright.isEmpty() || qint64(upright.width()) * upright.height() > PictureFile::kMaxPixels)
        std::abort();
    // Big declared sizes are legal but would only measure the allocator.
    if (qint64(upright.width()) * upright.height() > 4000000)
        return 0;
    const Outcome<QImage> image = picture->decode(QSize());
    if (image && image->size() != picture->decodedSizeFor(QSize()))
        std::abort();
    return 0;
}
