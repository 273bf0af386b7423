/*
 * Both entry points wrap the caller's bytes in a MemoryFile on their own stack and open it with
 * openTiff, whose callbacks let libtiff read and seek in it. needsLibtiff looks at two tags and
 * decodes no pixels. decodeWithLibtiff opens the bytes afresh and has libtiff's RGBA reader paint
 * straight into a QImage, so the two calls share no state.
 */
#include "imaging/TiffDecoding.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

// libtiff reads from memory through these callbacks; the bytes outlive the handle.
struct MemoryFile
{
    const QByteArray *bytes;
    toff_t position = 0;
};

tsize_t readMemory(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // The position is capped at the size before the unsigned subtraction, which would otherwise
    // wrap round to a huge count after a seek past the end. With 100 bytes, position 90 and 20
    // asked for, 10 are copied and the position becomes 100.
    const toff_t available
            = toff_t(file->bytes->size()) - qMin(file->position, toff_t(file->bytes->size()));
    const toff_t count = qMin(toff_t(size), available);
    std::memcpy(buffer, file->bytes->constData() + file->position, count);
    file->position += count;
    return tsize_t(count);
}

tsize_t writeNothing(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(handle);
    if (whence == SEEK_CUR)
        offset += file->position;
    else if (whence == SEEK_END)
        offset += toff_t(file->bytes->size());
    file->position = offset;
    return offset;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile *>(handle)->bytes->size());
}

int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    // Zero tells libtiff that there is no mapping, so it reads through readMemory.
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) { }

using Tiff = std::unique_ptr<TIFF, void (*)(TIFF *)>;

// libtiff's warnings about unknown tags of camera files are no business of our users, and
// its global handlers belong to Qt's reader: this handle keeps its messages to itself.
int ignoreMessage(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

Tiff openTiff(MemoryFile &file)
{
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(
            TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreMessage, nullptr);
    // The handle keeps the address of file, which must therefore outlive it: both callers declare
    // file first, so it is destroyed last.
    return Tiff(TIFFClientOpenExt("picture", "rm", &file, readMemory, writeNothing, seekMemory,
                                  closeNothing, memorySize, mapNothing, unmapNothing,
                                  options.get()),
                TIFFClose);
}

} // namespace

bool needsLibtiff(const QByteArray &bytes)
{
    MemoryFile file {&bytes};
    const Tiff tiff = openTiff(file);
    // Bytes that libtiff cannot open go to Qt's reader as well.
    if (!tiff)
        return false;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t bits = 8;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    return planar == PLANARCONFIG_SEPARATE && bits != 8;
}

Outcome<QImage> decodeWithLibtiff(const QByteArray &bytes)
{
    MemoryFile file {&bytes};
    const Tiff tiff = openTiff(file);
    char message[1024] = "";
    TIFFRGBAImage reader;
    if (!tiff || !TIFFRGBAImageOK(tiff.get(), message)
        || !TIFFRGBAImageBegin(&reader, tiff.get(), 0, message)) {
        return Problem::because(QStringLiteral("Die TIFF-Datei ist beschädigt oder hat eine Form, "
                                               "die Pixwand nicht liest: %1")
                                        .arg(QString::fromLocal8Bit(message)));
    }
    // As stored, top row first: the caller turns it by the orientation tag as for any TIFF.
    reader.req_orientation = reader.orientation;
    // Four bytes a pixel leave no padding at the end of a row, so libtiff can write width times
    // height pixels in one run.
    QImage image(int(reader.width), int(reader.height), QImage::Format_RGBA8888_Premultiplied);
    const bool ok = !image.isNull()
            && TIFFRGBAImageGet(&reader, reinterpret_cast<uint32_t *>(image.bits()), reader.width,
                                reader.height);
    // Releases what TIFFRGBAImageBegin set up, so it comes before both returns.
    TIFFRGBAImageEnd(&reader);
    if (!ok)
        return Problem::because(QStringLiteral("Die TIFF-Datei ist beschädigt"));
    return image;
}
