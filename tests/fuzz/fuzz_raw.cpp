// Any bytes as a raw photo: libraw's recognition, the camera's preview and the decode at full
// and half size must fail cleanly or give a picture of the size the header promised.
#include "FuzzedPicture.h"

#include "imaging/EmbeddedPreview.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Named as a raw photo: libraw alone judges a file with a TIFF's first bytes then.
    const std::shared_ptr<const PictureFile> picture
            = FuzzedPicture::opened(dir, QStringLiteral("fuzz.dng"), bytes);
    if (!picture)
        return 0;
    const QImage preview = EmbeddedPreview::read(*picture, QSize(16, 16));
    if (!preview.isNull() && !EmbeddedPreview::hasProportionsOf(preview.size(), picture->size()))
        std::abort();
    FuzzedPicture::decodeAsPromised(*picture, {QSize(), QSize(8, 8)});
    return 0;
}
