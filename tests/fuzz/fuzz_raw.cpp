// Any bytes as a raw photo: libraw's recognition, the camera's preview and the decode at full
// and half size must fail cleanly or give a picture of the size the header promised.
#include "imaging/EmbeddedPreview.h"
#include "imaging/PictureFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Named as a raw photo: libraw alone judges a file with a TIFF's first bytes then.
    const QString path = dir.filePath(QStringLiteral("fuzz.dng"));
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
    const QImage preview = EmbeddedPreview::read(*picture, QSize(16, 16));
    if (!preview.isNull() && !EmbeddedPreview::hasProportionsOf(preview.size(), upright))
        std::abort();
    // Big declared sizes are legal but would only measure the allocator.
    if (qint64(upright.width()) * upright.height() > 4000000)
        return 0;
    for (QSize minimum : {QSize(), QSize(8, 8)}) {
        const Outcome<QImage> image = picture->decode(minimum);
        if (image && image->size() != picture->decodedSizeFor(minimum))
            std::abort();
    }
    return 0;
}
