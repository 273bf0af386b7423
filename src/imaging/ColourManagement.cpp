#include "imaging/ColourManagement.h"

#include <QColorSpace>
#include <QHash>

#include <lcms2.h>

#include <memory>
#include <mutex>

namespace {

// The 8-bit layouts of Qt's 32-bit formats in memory, and grey.
enum class Pixels { Bgra, Grey };

cmsUInt32Number lcmsFormatOf(Pixels pixels)
{
    if (pixels == Pixels::Grey)
        return TYPE_GRAY_8;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return TYPE_BGRA_8;
#else
    return TYPE_ARGB_8;
#endif
}

using Transform = std::shared_ptr<std::remove_pointer_t<cmsHTRANSFORM>>;

Transform makeTransform(const QByteArray &iccProfile, Pixels pixels)
{
    cmsHPROFILE source
            = cmsOpenProfileFromMem(iccProfile.constData(), cmsUInt32Number(iccProfile.size()));
    if (!source)
        return nullptr;
    const cmsColorSpaceSignature model = cmsGetColorSpace(source);
    cmsHTRANSFORM transform = nullptr;
    if (model == (pixels == Pixels::Grey ? cmsSigGrayData : cmsSigRgbData)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Perceptual, so that a table-based profile maps its gamut as its maker meant; a
        // matrix profile has only the colorimetric mapping, which lcms then takes. Without
        // the one-pixel cache the transform may serve several threads at once.
        transform
                = cmsCreateTransform(source, lcmsFormatOf(pixels), srgb, lcmsFormatOf(Pixels::Bgra),
                                     INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(source);
    if (!transform)
        return nullptr;
    return Transform(transform, cmsDeleteTransform);
}

// Transforms by profile bytes and pixel layout; a profile that gives none is kept as null,
// so that a damaged one is not parsed again for every picture.
Transform cachedTransform(const QByteArray &iccProfile, Pixels pixels)
{
    constexpr qsizetype kMaxTransforms = 32;
    static std::mutex mutex;
    static QHash<QByteArray, Transform> cache;
    const QByteArray key = iccProfile + char(pixels);
    const std::lock_guard lock(mutex);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return found.value();
    if (cache.size() >= kMaxTransforms)
        cache.clear(); // those in use live on in their callers
    Transform transform = makeTransform(iccProfile, pixels);
    cache.insert(key, transform);
    return transform;
}

bool isGrey(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8
            || image.format() == QImage::Format_Grayscale16;
}

// The image in the layout the transform reads: grey stays grey, everything else becomes
// 32-bit with straight (not premultiplied) alpha, since a profile describes whole colours.
QImage inTransformLayout(QImage image)
{
    if (isGrey(image))
        image.convertTo(QImage::Format_Grayscale8);
    else if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32);
    else
        image.convertTo(QImage::Format_RGB32);
    return image;
}

} // namespace

QImage convertToSRgb(QImage image, const QByteArray &iccProfile)
{
    if (image.isNull() || iccProfile.isEmpty())
        return image;
    const Pixels pixels = isGrey(image) ? Pixels::Grey : Pixels::Bgra;
    const Transform transform = cachedTransform(iccProfile, pixels);
    if (!transform)
        return image;
    QImage source = inTransformLayout(std::move(image));
    if (pixels == Pixels::Bgra) {
        uchar *bits = source.bits(); // in place: lcms allows it for equal layouts
        cmsDoTransformLineStride(transform.get(), bits, bits, cmsUInt32Number(source.width()),
                                 cmsUInt32Number(source.height()),
                                 cmsUInt32Number(source.bytesPerLine()),
                                 cmsUInt32Number(source.bytesPerLine()), 0, 0);
        source.setColorSpace(QColorSpace(QColorSpace::SRgb));
        return source;
    }
    // Grey becomes RGB; the transform writes no alpha, so it starts opaque.
    QImage result(source.size(), QImage::Format_RGB32);
    if (result.isNull())
        return source;
    result.fill(0xFFFFFFFFu);
    cmsDoTransformLineStride(transform.get(), source.constBits(), result.bits(),
                             cmsUInt32Number(source.width()), cmsUInt32Number(source.height()),
                             cmsUInt32Number(source.bytesPerLine()),
                             cmsUInt32Number(result.bytesPerLine()), 0, 0);
    result.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return result;
}
