#include "imaging/PictureDescription.h"

#include "imaging/Exiv2Setup.h"
#include "imaging/MetadataText.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

namespace {

// A caption, not an essay: the grid's alternative text stays readable.
constexpr qsizetype kLongestDescription = 1000;

QString clipped(QString text)
{
    text.replace(QChar(0), u' ');
    text = text.simplified().left(kLongestDescription);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

QString textOf(const std::string &bytes)
{
    return clipped(metadataText(bytes));
}

// Cameras fill the field with their own name when the photographer wrote nothing.
bool isPlaceholder(const QString &text)
{
    return text.isEmpty()
            || text.compare(QLatin1String("OLYMPUS DIGITAL CAMERA"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("SONY DSC"), Qt::CaseInsensitive) == 0;
}

QString exifDescription(const Exiv2::ExifData &exif)
{
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription"));
    return found == exif.end() ? QString() : textOf(found->toString());
}

QString xmpDescription(const Exiv2::XmpData &xmp)
{
    const auto found = xmp.findKey(Exiv2::XmpKey("Xmp.dc.description"));
    if (found == xmp.end())
        return QString();
    if (const auto *languages = dynamic_cast<const Exiv2::LangAltValue *>(&found->value())) {
        if (languages->value_.empty())
            return QString();
        const auto fallback = languages->value_.find("x-default");
        return textOf(fallback != languages->value_.end() ? fallback->second
                                                          : languages->value_.begin()->second);
    }
    return textOf(found->toString());
}

} // namespace

namespace PictureDescription {

QString readFromOpened(const QFile &file)
{
    if (!file.isOpen() || file.handle() < 0)
        return QString();
    prepareExiv2();
    try {
        // The kernel opens the very file of the descriptor again, whatever its name now is.
        auto image = Exiv2::ImageFactory::open("/proc/self/fd/" + std::to_string(file.handle()));
        if (!image.get())
            return QString();
        image->readMetadata();
        const QString exif = exifDescription(image->exifData());
        if (!isPlaceholder(exif))
            return exif;
        const QString xmp = xmpDescription(image->xmpData());
        return isPlaceholder(xmp) ? QString() : xmp;
    } catch (...) {
        // Metadata that cannot be parsed describes nothing; the picture is still shown.
        return QString();
    }
}

} // namespace PictureDescription
