#include "imaging/ImageOps.h"

#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/MemoryShortage.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFile.h"
#include "imaging/Resampling.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Truncates toward zero; false when the value does not fit in an int.
bool truncateToInt(double value, int *out)
{
    if (!(value > double(std::numeric_limits<int>::min()) - 1.0
          && value < double(std::numeric_limits<int>::max()) + 1.0))
        return false;
    *out = int(value);
    return true;
}

bool fitByPercent(QSize picture, quint32 percent, QRect *fit)
{
    const float p = float(percent);
    int width = 0;
    int height = 0;
    if (!truncateToInt(double(picture.width()) * double(p) / 100.0, &width)
        || !truncateToInt(double(p) * double(picture.height()) / 100.0, &height))
        return false;
    // A tiny or thin picture keeps at least one pixel each way: a 1 x 1 at 60 % is still made.
    fit->setSize(QSize(qMax(1, width), qMax(1, height)));
    return true;
}

// The fit of fittedSize placed in the box: a landscape or square picture centred vertically,
// a portrait one horizontally.
void fitIntoBox(QSize picture, QRect *fit)
{
    const QSize fitted = fittedSize(picture, fit->size());
    if (picture.width() >= picture.height())
        fit->translate(0, int((qint64(fit->height()) - fitted.height()) / 2));
    else
        fit->translate(int((qint64(fit->width()) - fitted.width()) / 2), 0);
    fit->setSize(fitted);
}

bool isUsableOutput(QSize size)
{
    return size.width() > 0 && size.height() > 0
            && qint64(size.width()) * size.height() <= PictureFile::kMaxPixels;
}

// The layouts resampleLanczos gives; a decode in another one is converted by scaling it.
bool isFilterFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
            || format == QImage::Format_Grayscale8;
}

// Converting a 12-megapixel picture costs about 170 ms, a thumbnail almost nothing, so this
// runs on the small result. An image without profile counts as sRGB already.

QImage toSRgb(QImage image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// The part of decoded that shows source (given in the picture's own pixels).
// Not rounded to whole pixels: at an eighth, rounding would move the square by up to four
// pixels of the picture and cost it a third of a dB.
QRectF mapToDecoded(const QRect &source, QSize pictureSize, QSize decodedSize)
{
    const double sx = double(decodedSize.width()) / pictureSize.width();
    const double sy = double(decodedSize.height()) / pictureSize.height();
    const QRectF mapped(source.x() * sx, source.y() * sy, source.width() * sx,
                        source.height() * sy);
    return mapped.intersected(QRectF(QPointF(0, 0), QSizeF(decodedSize)));
}

QSize ceilScaled(QSize size, double factor)
{
    return QSize(int(std::ceil(size.width() * factor)), int(std::ceil(size.height() * factor)));
}

// Pixels only, RGB, in sRGB: the result carries none of the source's text, profile or
// alpha. Transparent parts come out white, what a web page mostly shows behind a picture: a
// black logo on a transparent ground stays a black logo on white.
// An opaque picture is only wrapped, not copied: at 2400 x 1800 a copy costs more than the
// whole conversion to sRGB of the small outputs.
QImage flattenForJpeg(const QImage &bitmap)
{
    QImage srgb = toSRgb(bitmap);
    if (srgb.hasAlphaChannel()) {
        QImage flat(srgb.size(), QImage::Format_RGB32);
        if (flat.isNull())
            return flat;
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, srgb);
        painter.end();
        return flat;
    }
    if (srgb.format() != QImage::Format_RGB32 && srgb.format() != QImage::Format_Grayscale8)
        srgb.convertTo(QImage::Format_RGB32);
    // Wraps srgb's buffer, which the returned copy keeps alive through the cleanup.
    auto *owner = new QImage(srgb);
    return QImage(
            owner->constBits(), owner->width(), owner->height(), owner->bytesPerLine(),
            owner->format(), [](void *image) { delete static_cast<QImage *>(image); }, owner);
}

// Whether bitmap may be put on white in its own pixels for the encoder: premultiplied, in
// sRGB already, held by no other image, and every colour within its alpha (a premultiplied
// pixel cannot be more), so that white over it adds 255 - alpha to each colour without a
// carry, exactly as the painter of flattenForJpeg does, and taking it off again restores it.
bool flattensInPlace(const QImage &bitmap)
{
    const QColorSpace space = bitmap.colorSpace();
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied || !bitmap.isDetached()
        || (space.isValid() && space != QColorSpace(QColorSpace::SRgb)))
        return false;
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (qRed(line[x]) > alpha || qGreen(line[x]) > alpha || qBlue(line[x]) > alpha)
                return false;
        }
    }
    return true;
}

// White under every pixel (sign 1) or taken away again (sign -1); alpha stays as it is.
void shiftByWhite(QImage *bitmap, int sign)
{
    for (int y = 0; y < bitmap->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap->scanLine(y));
        for (int x = 0; x < bitmap->width(); ++x) {
            const QRgb white = (255u - quint32(qAlpha(line[x]))) * 0x010101u;
            line[x] = sign > 0 ? line[x] + white : line[x] - white;
        }
    }
}

Outcome<QByteArray> writeJpeg(const QImage &flat, quint32 quality, JpegCoding coding)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(qMin<quint32>(quality, 100)));
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(coding == JpegCoding::Progressive);
    if (flat.isNull() || !writer.write(flat))
        return Problem::because(errorText(writer.error()));
    buffer.close();
    return bytes;
}

// How much a pixel draws the eye, after the measure of libvips' attention crop: edges
// (the luma's Laplacian), saturated colour and skin tones. Summed per column (or row) of a
// small copy, it is enough to find the strip of the picture that holds the subject.
QList<double> interestAlong(const QImage &small, bool acrossColumns)
{
    const int width = small.width();
    const int height = small.height();
    QList<double> interest(acrossColumns ? width : height, 0.0);
    auto luma = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb *>(small.constScanLine(y))[x];
        return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
    };
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const QRgb p = reinterpret_cast<const QRgb *>(small.constScanLine(y))[x];
            const double edge = std::abs(4 * luma(x, y) - luma(x - 1, y) - luma(x + 1, y)
                                         - luma(x, y - 1) - luma(x, y + 1));
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            const double saturation = high - low;
            // Skin: red above green above blue, with a clear step from red to blue.
            const bool skin = qRed(p) > 95 && qRed(p) > qGreen(p) && qGreen(p) > qBlue(p)
                    && qRed(p) - qBlue(p) > 40 && qRed(p) - qBlue(p) < 170;
            interest[acrossColumns ? x : y] += edge + 0.5 * saturation + (skin ? 60.0 : 0.0);
        }
    }
    return interest;
}

} // namespace

QRect subjectSquareRect(const QImage &decoded)
{
    const QRect centred = squareSourceRect(decoded.size());
    if (decoded.width() == decoded.height() || decoded.isNull())
        return centred;
    // A copy of at most 256 pixels along the longer side: the subject is large, and the
    // measure then costs a fraction of the output's own scaling.
    const bool landscape = decoded.width() > decoded.height();
    const double shrink = std::min(1.0, 256.0 / std::max(decoded.width(), decoded.height()));
    const QImage small = decoded.scaled(qMax(3, int(decoded.width() * shrink)),
                                        qMax(3, int(decoded.height() * shrink)),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    const QList<double> interest = interestAlong(small, landscape);
    const int length = int(interest.size());
    const int window = std::min(length, landscape ? small.height() : small.width());
    double sum = 0;
    for (int i = 0; i < window; ++i)
        sum += interest[i];
    // The window with the most interest. It must beat the middle one clearly: a shaded sky
    // or a vignette is no subject, and such a picture keeps its centred square.
    const int middle = (length - window) / 2;
    int best = 0;
    double bestSum = sum;
    double middleSum = middle == 0 ? sum : 0.0;
    for (int start = 1; start + window <= length; ++start) {
        sum += interest[start + window - 1] - interest[start - 1];
        if (start == middle)
            middleSum = sum;
        if (sum > bestSum) {
            bestSum = sum;
            best = start;
        }
    }
    if (bestSum <= middleSum * 1.1)
        return centred;
    const int longSide = landscape ? decoded.width() : decoded.height();
    const int side = landscape ? decoded.height() : decoded.width();
    const int offset
            = std::clamp(int(std::lround(best / double(length) * longSide)), 0, longSide - side);
    return landscape ? QRect(offset, 0, side, side) : QRect(0, offset, side, side);
}

QSize fittedSize(QSize picture, QSize box)
{
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    if (width <= 0 || height <= 0)
        return QSize();
    // A box of negative size holds nothing; clamped, every result lies between 0 and the box.
    const qint64 boxWidth = qMax(0, box.width());
    const qint64 boxHeight = qMax(0, box.height());
    // Cross-multiplied in 64 bits, so a 4:3 picture fits a 4:3 box exactly, to the pixel.
    QSize fitted = boxWidth * height <= boxHeight * width
            ? QSize(int(boxWidth), int(height * boxWidth / width))
            : QSize(int(width * boxHeight / height), int(boxHeight));
    // A strip 20000 x 20 fitted into 160 x 90 keeps a line of height: at least one pixel
    // each way for any box that has pixels.
    if (boxWidth > 0 && boxHeight > 0)
        fitted = fitted.expandedTo(QSize(1, 1));
    return fitted;
}

bool fitRect(QSize picture, const QRect &box, quint32 percent, QRect *out)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return false;
    QRect fit = box;
    if (percent == 0)
        fitIntoBox(picture, &fit);
    else if (!fitByPercent(picture, percent, &fit))
        return false;
    *out = fit;
    return true;
}

bool fitRect(const PictureEntry &entry, const QRect &box, quint32 percent, QRect *out)
{
    return entry.hasImage() && fitRect(entry.size(), box, percent, out);
}

QRect squareSourceRect(QSize picture)
{
    const quint32 w = quint32(qMax(0, picture.width()));
    const quint32 h = quint32(qMax(0, picture.height()));
    if (w >= h)
        return QRect(int((w - h) / 2), 0, int(h), int(h));
    return QRect(0, int((h - w) / 2), int(w), int(w));
}

QSize decodeSizeFor(QSize pictureSize, const QRect &box, quint32 percent)
{
    QRect fit;
    if (!fitRect(pictureSize, box, percent, &fit) || !isUsableOutput(fit.size()))
        return QSize();
    return fit.size();
}

QSize decodeSizeForSquare(QSize pictureSize, const QRect &target)
{
    const QRect square = squareSourceRect(pictureSize);
    if (square.width() <= 0 || !isUsableOutput(target.size()))
        return QSize();
    const double factor = double(qMax(target.width(), target.height())) / square.width();
    if (factor >= 1.0)
        return pictureSize;
    return ceilScaled(pictureSize, factor).boundedTo(pictureSize);
}

QImage makeScaledImage(const QImage &decoded, QSize pictureSize, const QRect &box, quint32 percent,
                       ScaleFilter filter)
{
    QRect fit;
    if (decoded.isNull() || !fitRect(pictureSize, box, percent, &fit)
        || !isUsableOutput(fit.size()))
        return QImage();
    // A decode already at the output's size (a PNG scaled while read) is the output itself;
    // a copy of it would double the memory of a huge picture's big output.
    if (decoded.size() == fit.size() && isFilterFormat(decoded.format()))
        return toSRgb(decoded);
    return toSRgb(
            filter == ScaleFilter::Lanczos
                    ? resampleLanczos(decoded, decoded.rect(), fit.size())
                    : decoded.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

Outcome<QImage> fitPicture(const PictureFile &picture, const QRect &box, quint32 percent,
                           ScaleFilter filter)
{
    const QSize size = picture.size();
    const QSize needed = decodeSizeFor(size, box, percent);
    if (needed.isEmpty())
        return Problem::because(QStringLiteral("Ungültige Zielgröße"), picture.path());
    const Outcome<QImage> decoded = picture.decode(needed);
    if (!decoded)
        return decoded.problem();
    QImage fitted = makeScaledImage(*decoded, size, box, percent, filter);
    if (fitted.isNull())
        return Problem::because(outOfMemoryText(), picture.path());
    return fitted;
}

QImage makeSquareImage(const QImage &decoded, QSize pictureSize, const QRect &target,
                       SquarePlacement placement)
{
    if (decoded.isNull() || pictureSize.isEmpty() || !isUsableOutput(target.size()))
        return QImage();
    const QRectF source = placement == SquarePlacement::Subject
            ? QRectF(subjectSquareRect(decoded))
            : mapToDecoded(squareSourceRect(pictureSize), pictureSize, decoded.size());
    const QImage square = toSRgb(resampleLanczos(decoded, source, target.size()));
    if (square.isNull() || target.topLeft() == QPoint(0, 0))
        return square;
    QImage shifted(target.size(), QImage::Format_ARGB32_Premultiplied);
    if (shifted.isNull())
        return shifted;
    shifted.fill(Qt::transparent);
    QPainter painter(&shifted);
    painter.drawImage(target.topLeft(), square);
    return shifted;
}

QImage createThumbnail(const PictureEntry &entry, QSize cell)
{
    if (!entry.hasImage())
        return QImage();
    const Outcome<QImage> thumbnail
            = fitPicture(*entry.m_file, QRect(QPoint(0, 0), cell), 0, ScaleFilter::Fast);
    return thumbnail ? *thumbnail : QImage();
}

Outcome<QImage> decodeToFit(const PictureFile &picture, QSize box)
{
    return fitPicture(picture, QRect(QPoint(0, 0), box.boundedTo(picture.size())), 0);
}

Outcome<QByteArray> encodeJpeg(const QImage &bitmap, quint32 quality, JpegCoding coding)
{
    if (bitmap.isNull())
        return Problem::because(QStringLiteral("Kein Bild"));
    if (!findJpegEncoder())
        return Problem::because(QStringLiteral("Kein JPEG-Kodierer vorhanden"));
    return writeJpeg(flattenForJpeg(bitmap), quality, coding);
}

Outcome<QByteArray> encodeJpegInPlace(QImage &bitmap, quint32 quality, JpegCoding coding)
{
    if (bitmap.isNull() || !findJpegEncoder() || !flattensInPlace(bitmap))
        return encodeJpeg(bitmap, quality, coding);
    shiftByWhite(&bitmap, 1);
    // Taken off white however the writing ends; the writer sees the colours only, through
    // an image of its own that carries no text or profile of bitmap (as flattenForJpeg's).
    struct OffWhite
    {
        QImage *bitmap;
        ~OffWhite() { shiftByWhite(bitmap, -1); }
    } offWhite {&bitmap};
    const QImage colours(bitmap.constBits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine(),
                         QImage::Format_RGB32);
    return writeJpeg(colours, quality, coding);
}

Outcome<void> saveAsJpeg(const QImage &bitmap, const QString &path, quint32 quality,
                         JpegCoding coding)
{
    const Outcome<QByteArray> bytes = encodeJpeg(bitmap, quality, coding);
    if (!bytes)
        return bytes.problem();
    const AtomicFile::Result result = AtomicFile::write(path, *bytes, AtomicFile::Sync::Rename);
    if (!result)
        return Problem::because(result.error ? errorText(result.error)
                                             : QStringLiteral("Schreibfehler"),
                                path, result.error);
    return {};
}

bool findJpegEncoder()
{
    // The plugins do not come and go while the program runs; a local static is initialised
    // once even when several workers ask at the same time.
    static const bool available = QImageWriter::supportedImageFormats().contains("jpeg");
    return available;
}
