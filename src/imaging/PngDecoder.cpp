#include "imaging/PngDecoder.h"

#include "imaging/PngRows.h"
#include "imaging/Resampling.h"

#include <QFile>

namespace {

// The smallest size of picture's shape that is at least minimum both ways, in whole numbers
// so that a minimum already of that shape comes back as it is.
QSize coveringSize(QSize picture, QSize minimum)
{
    const qint64 w = picture.width(), h = picture.height();
    if (qint64(minimum.width()) * h >= qint64(minimum.height()) * w)
        return QSize(minimum.width(), int((h * minimum.width() + w - 1) / w));
    return QSize(int((w * minimum.height() + h - 1) / h), minimum.height());
}

Problem damaged()
{
    return Problem::because(QStringLiteral("Die PNG-Datei ist unvollständig oder beschädigt"));
}

} // namespace

bool PngDecoder::canScale(QFile &file)
{
    // The chunks before the pixels fit in this unless a big profile stands among them; such a
    // PNG is decoded whole, as an interlaced one.
    constexpr qint64 kPngHeadBytes = 64 * 1024;
    return PngRows::canRead(file.peek(kPngHeadBytes));
}

QSize PngDecoder::decodedSize(QSize minimumUprightSize) const
{
    const QSize upright = header().uprightSize();
    if (!minimumUprightSize.isEmpty()) {
        const QSize scaled = coveringSize(upright, minimumUprightSize);
        if (scaled.width() < upright.width() && scaled.height() < upright.height())
            return scaled;
    }
    return upright;
}

Outcome<PictureDecoder::Pixels> PngDecoder::decodePixels(const QByteArray &bytes,
                                                         QSize minimumUprightSize) const
{
    const QSize upright = decodedSize(minimumUprightSize);
    if (upright == header().uprightSize())
        return QtDecoder::decodePixels(bytes, minimumUprightSize);
    // The bytes are the file whose head PngRows accepted at the open.
    const std::unique_ptr<PngRows> rows = PngRows::open(bytes);
    if (!rows)
        return damaged();
    if (rows->size() != header().storedSize)
        return changed();
    QImage image = resampleLanczos(*rows, header().swapsAxes() ? upright.transposed() : upright);
    if (image.isNull())
        return damaged();
    return Pixels {header().turnedUpright(std::move(image)), embeddedProfile(bytes)};
}
