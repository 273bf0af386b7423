#include "imaging/PictureDecoder.h"

#include "imaging/BmpStructure.h"
#include "imaging/ColourManagement.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/JpegXlDecoder.h"
#include "imaging/PngDecoder.h"
#include "imaging/QtDecoder.h"
#include "imaging/RawDecoder.h"
#include "imaging/TiffDecoder.h"
#include "imaging/WebpDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <mutex>

namespace {

// The pixels converted from profile to sRGB by LittleCMS. Qt's own colour space stands in
// where the file has no profile (a PNG with only a gamma, a HEIF with an nclx box).
QImage inSRgb(QImage image, QByteArray profile)
{
    if (profile.isEmpty() && image.colorSpace().isValid()
        && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        profile = image.colorSpace().iccProfile();
    return convertToSRgb(std::move(image), profile);
}

template<typename Decoder>
std::shared_ptr<const PictureDecoder> made(const PictureHeader &header)
{
    return std::make_shared<const Decoder>(header);
}

} // namespace

Outcome<std::shared_ptr<const PictureDecoder>>
PictureDecoder::choose(QFile &file, const QByteArray &kind, const PictureHeader &header)
{
    file.seek(0);
    // A raw photo may have a TIFF's first bytes; its header tells what libraw found.
    if (header.format == "raw")
        return made<RawDecoder>(header);
    if (kind == "heif")
        return made<HeifDecoder>(header);
    if (kind == "jpeg")
        return made<JpegDecoder>(header);
    if (kind == "jxl")
        return JpegXlDecoder::forFile(file, header);
    if (kind == "png")
        return std::shared_ptr<const PictureDecoder>(
                std::make_shared<const PngDecoder>(header, PngDecoder::layoutOf(file)));
    if (kind == "webp") {
        if (std::shared_ptr<const PictureDecoder> still = WebpDecoder::forStill(file, header))
            return still;
    }
    if (kind == "tiff")
        return made<TiffDecoder>(header);
    if (kind == "bmp") {
        const QString problem
                = BmpStructure::problem(file.peek(BmpStructure::kHeadBytes), file.size());
        if (!problem.isEmpty())
            return Problem::because(problem);
    }
    return made<QtDecoder>(header);
}

Outcome<QImage> PictureDecoder::decode(const QByteArray &bytes, QSize minimumUprightSize) const
{
    raiseAllocationLimit();
    Outcome<Pixels> pixels = decodePixels(bytes, minimumUprightSize);
    if (!pixels)
        return pixels.problem();
    // A header that promises another size than the pixels have (a GIF whose screen is wider
    // than its frame) would make every output's geometry wrong: such a file is damaged.
    if (pixels->image.size() != decodedSize(minimumUprightSize))
        return Problem::because(QStringLiteral("Die Bildgröße passt nicht zum Dateikopf"));
    // On the decoded picture, which JPEG has already shrunk: the conversion's cost grows
    // with the pixels.
    return inSRgb(std::move(pixels->image), pixels->iccProfile);
}

QSize PictureDecoder::decodedSize(QSize) const
{
    return m_header.uprightSize();
}

qint64 PictureDecoder::peakBytes(QSize minimumUprightSize) const
{
    const QSize decoded = decodedSize(minimumUprightSize);
    return qint64(decoded.width()) * decoded.height() * 4;
}

void PictureDecoder::raiseAllocationLimit()
{
    // At 8 bytes a pixel: 16 bits per channel.
    static std::once_flag once;
    std::call_once(once, [] {
        const qint64 megabytes = (kMaxPixels * 8 + (1 << 20) - 1) >> 20;
        QImageReader::setAllocationLimit(int(megabytes));
    });
}

QByteArray PictureDecoder::embeddedProfile(const QByteArray &bytes) const
{
    QBuffer buffer;
    buffer.setData(bytes); // shares the bytes, copies nothing
    buffer.open(QIODevice::ReadOnly);
    return readEmbeddedMetadata(buffer, m_header.format).iccProfile;
}

// libjpeg decodes at M/8 of the stored size (M = 1..8) for little more than the cost of
// reading the file, and libwebp scales while it decodes. Only 1/8, 1/4, 1/2 and 1/1 are
// asked for: libjpeg-turbo decodes those through its SIMD paths, the others through a
// generic one that is slower and softer (a 5/8 decode is slower than the whole picture, and
// the outputs scaled from it lose a dB against a Lanczos reference). A still WebP is shrunk
// to the same sizes, which keeps the outputs scaled from the same kind of source as a JPEG's.
//
// A huge picture whose largest output needs more than half of it would be decoded whole:
// a gigabyte for 16000 x 16000 pixels. There the smallest of 5/8, 6/8 and 7/8 that serves is
// taken instead; the slower path costs a few seconds once, and the output is still scaled
// from more pixels than it has.
int PictureDecoder::shrinkNumerator(QSize minimumUprightSize) const
{
    if (minimumUprightSize.isEmpty())
        return 8;
    const QSize stored = m_header.storedSize;
    const QSize minimum
            = m_header.swapsAxes() ? minimumUprightSize.transposed() : minimumUprightSize;
    const auto serves = [&](int m) {
        return qint64(stored.width()) * m / 8 >= minimum.width()
                && qint64(stored.height()) * m / 8 >= minimum.height();
    };
    for (int m = 1; m < 8; m *= 2) {
        if (serves(m))
            return m;
    }
    if (qint64(stored.width()) * stored.height() > kLargePixels) {
        for (int m = 5; m < 8; ++m) {
            if (serves(m))
                return m;
        }
    }
    return 8;
}

QSize PictureDecoder::storedSizeAtEighths(int numerator) const
{
    return QSize(int(qint64(m_header.storedSize.width()) * numerator / 8),
                 int(qint64(m_header.storedSize.height()) * numerator / 8));
}

Problem PictureDecoder::changed()
{
    return Problem::because(QStringLiteral("Die Datei hat sich geändert"));
}
