// Any bytes as a picture file: opening, checking the JPEG structure and decoding must fail
// cleanly or give a picture of the size the header promised.
#include "FuzzedPicture.h"

#include "imaging/JpegStructure.h"

#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    JpegStructure::isComplete(bytes);

    const std::shared_ptr<const PictureFile> picture
            = FuzzedPicture::opened(dir, QStringLiteral("fuzz.jpg"), bytes);
    if (!picture)
        return 0;
    FuzzedPicture::decodeAsPromised(*picture, {QSize(), QSize(8, 8)});
    return 0;
}
