#pragma once

// What the fuzz targets that take their bytes for a picture file share: the bytes written
// under a name of the format's kind, opened as a reading opens a file, and the promises that
// opening and decoding make checked. A broken promise aborts, which libFuzzer reports.

#include "imaging/PictureFile.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace FuzzedPicture {

// Big declared sizes are legal but decoding them would only measure the allocator.
inline constexpr qint64 kMostDecodedPixels = 4000000;

// The picture that bytes, written under name into dir, open as; null for a refusal. A refusal
// always says what the file is and why, a picture never carries a reason, and its size is
// within our cap.
inline std::shared_ptr<const PictureFile> opened(const QTemporaryDir &dir, const QString &name,
                                                 const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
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
    if (!opening.file)
        return nullptr;
    const QSize upright = opening.file->size();
    if (upright.isEmpty() || qint64(upright.width()) * upright.height() > PictureFile::kMaxPixels)
        std::abort();
    return opening.file;
}

// Decodes picture at each minimum size, unless it is too big to be worth it; a decode that
// succeeds must give the size the picture promised for that minimum.
inline void decodeAsPromised(const PictureFile &picture, std::initializer_list<QSize> minimums)
{
    const QSize upright = picture.size();
    if (qint64(upright.width()) * upright.height() > kMostDecodedPixels)
        return;
    for (QSize minimum : minimums) {
        const Outcome<QImage> image = picture.decode(minimum);
        if (image && image->size() != picture.decodedSizeFor(minimum))
            std::abort();
    }
}

} // namespace FuzzedPicture
