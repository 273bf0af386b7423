#include "imaging/PngDecoder.h"

#include "files/MemoryShortage.h"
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

PngDecoder::Layout PngDecoder::layoutOf(QFile &file)
{
    // The chunks before the pixels fit in this unless a big profile stands among them; such a
    // PNG is decoded whole by Qt.
    constexpr qint64 kPngHeadBytes = 64 * 1024;
    const QByteArray head = file.peek(kPngHeadBytes);
    // IHDR follows the signature: its bit depth at byte 24, its interlace method at 28.
    constexpr int kBitDepthAt = 24;
    constexpr int kInterlaceAt = 28;
    Layout layout;
    layout.byRows = PngRows::canRead(head);
    layout.sixteenBits = head.size() > kBitDepthAt && quint8(head[kBitDepthAt]) == 16;
    layout.interlaced = head.size() > kInterlaceAt && head[kInterlaceAt] != 0;
    return layout;
}

QSize PngDecoder::decodedSize(QSize minimumUprightSize) const
{
    const QSize upright = header().uprightSize();
    if (m_layout.byRows && !minimumUprightSize.isEmpty()) {
        const QSize scaled = coveringSize(upright, minimumUprightSize);
        if (scaled.width() < upright.width() && scaled.height() < upright.height())
            return scaled;
    }
    return upright;
}

qint64 PngDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize stored = header().storedSize;
    const qint64 storedPixels = qint64(stored.width()) * stored.height();
    const QSize decoded = decodedSize(minimumUprightSize);
    const qint64 decodedBytes = qint64(decoded.width()) * decoded.height() * 4;
    if (decoded != header().uprightSize()) {
        // By rows: the output, and of an interlaced picture its even rows (see PngRows).
        const qint64 evenRows = (qint64(stored.height()) + 1) / 2 * stored.width() * 4;
        return decodedBytes + (m_layout.interlaced ? evenRows : 0);
    }
    // Qt's reader gives 16 bits a channel as they are; the conversion to 8 bits is a second
    // picture beside it.
    return m_layout.sixteenBits ? storedPixels * 8 + decodedBytes : decodedBytes;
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
    if (image.isNull() && rows->ranOutOfMemory())
        return Problem::because(outOfMemoryText());
    if (image.isNull())
        return damaged();
    return Pixels {header().turnedUpright(std::move(image)), embeddedProfile(bytes)};
}
