// Any bytes as a JPEG XL file: the signature decides, then reading the header a piece at a
// time, finding the EXIF box and decoding must fail cleanly or give a picture of the size the
// header promised.
#include "FuzzedPicture.h"

#include "imaging/JpegXlDecoder.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cstdint>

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

    const std::shared_ptr<const PictureFile> picture
            = FuzzedPicture::opened(dir, QStringLiteral("fuzz.jxl"), bytes);
    if (!picture)
        return 0;
    FuzzedPicture::decodeAsPromised(*picture, {QSize()});
    return 0;
}
