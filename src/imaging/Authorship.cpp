#include "imaging/Authorship.h"

#include "imaging/Exiv2Setup.h"
#include "imaging/JpegXlDecoder.h"
#include "imaging/MetadataText.h"
#include "imaging/PictureFormat.h"

#include <QBuffer>
#include <QStringList>

#include <exiv2/exiv2.hpp>

namespace {

// The three fields together must fit the 64 KB of one JPEG segment; no name or notice needs
// more than this.
constexpr qsizetype kLongestField = 2000;

QString clipped(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    text = text.trimmed().left(kLongestField);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

QString textOf(const std::string &bytes)
{
    return clipped(metadataText(bytes));
}

QString exifText(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? QString() : textOf(found->toString());
}

// By-line may be given once per author.
QString iptcText(const Exiv2::IptcData &iptc, const char *key)
{
    const Exiv2::IptcKey wanted(key);
    QStringList parts;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        if (datum.tag() == wanted.tag() && datum.record() == wanted.record()) {
            const QString text = textOf(datum.toString());
            if (!text.isEmpty())
                parts << text;
        }
    }
    return clipped(parts.join(QStringLiteral("; ")));
}

// dc:creator is a list of names, dc:rights a text per language (the default one first).
QString xmpText(const Exiv2::XmpData &xmp, const char *key)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found == xmp.end())
        return QString();
    if (const auto *languages = dynamic_cast<const Exiv2::LangAltValue *>(&found->value())) {
        if (languages->value_.empty())
            return QString();
        const auto fallback = languages->value_.find("x-default");
        return textOf(fallback != languages->value_.end() ? fallback->second
                                                          : languages->value_.begin()->second);
    }
    QStringList parts;
    for (long i = 0; i < found->count(); ++i) {
        const QString text = textOf(found->toString(i));
        if (!text.isEmpty())
            parts << text;
    }
    return clipped(parts.join(QStringLiteral("; ")));
}

QString firstOf(std::initializer_list<QString> candidates)
{
    for (const QString &text : candidates) {
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// Each field from EXIF, else IPTC, else XMP.
Authorship fromMetadata(const Exiv2::ExifData &exif, const Exiv2::IptcData &iptc,
                        const Exiv2::XmpData &xmp)
{
    Authorship found;
    found.artist
            = firstOf({exifText(exif, "Exif.Image.Artist"),
                       iptcText(iptc, "Iptc.Application2.Byline"), xmpText(xmp, "Xmp.dc.creator")});
    found.copyright = firstOf({exifText(exif, "Exif.Image.Copyright"),
                               iptcText(iptc, "Iptc.Application2.Copyright"),
                               xmpText(xmp, "Xmp.dc.rights")});
    found.dateTimeOriginal = exifText(exif, "Exif.Photo.DateTimeOriginal");
    return found;
}

// JPEG XL keeps its EXIF in a box of the container, which exiv2 0.27 does not open unless its
// BMFF reader is switched on; libjxl hands the block over. Its XMP box is not looked at.
Authorship fromJpegXl(const QByteArray &fileBytes)
{
    QBuffer buffer;
    buffer.setData(fileBytes); // shares the bytes, copies nothing
    buffer.open(QIODevice::ReadOnly);
    const QByteArray tiff = JpegXlDecoder::exifBlock(buffer);
    if (tiff.isEmpty())
        return {};
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                              uint32_t(tiff.size()));
    return fromMetadata(exif, Exiv2::IptcData(), Exiv2::XmpData());
}

} // namespace

Authorship Authorship::readFrom(const QByteArray &fileBytes)
{
    prepareExiv2();
    try {
        if (pictureFormatOf(fileBytes.left(kFormatHeadBytes)) == "jxl")
            return fromJpegXl(fileBytes);
        // Parsed straight from the bytes the conversion holds: the name may stand for another
        // file by now.
        auto image = Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte *>(fileBytes.constData()),
                long(fileBytes.size()));
        if (!image.get())
            return {};
        image->readMetadata();
        return fromMetadata(image->exifData(), image->iptcData(), image->xmpData());
    } catch (...) {
        // A picture whose metadata cannot be parsed names nobody; its pixels still convert.
        return {};
    }
}

QByteArray Authorship::exifBlock() const
{
    if (isEmpty())
        return QByteArray();
    prepareExiv2();
    try {
        Exiv2::ExifData exif;
        if (!artist.isEmpty())
            exif["Exif.Image.Artist"] = artist.toStdString();
        if (!copyright.isEmpty())
            exif["Exif.Image.Copyright"] = copyright.toStdString();
        if (!dateTimeOriginal.isEmpty())
            exif["Exif.Photo.DateTimeOriginal"] = dateTimeOriginal.toStdString();
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    } catch (...) {
        return QByteArray();
    }
}

QByteArray Authorship::insertInto(const QByteArray &jpeg) const
{
    const QByteArray block = exifBlock();
    const qsizetype length = 2 + 6 + block.size();
    if (block.isEmpty() || length > 0xFFFF || !jpeg.startsWith("\xFF\xD8"))
        return jpeg;
    // JFIF wants its segment first; EXIF readers look for theirs right behind it.
    qsizetype at = 2;
    if (jpeg.size() >= 11 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0
        && jpeg.mid(6, 5) == QByteArray("JFIF\0", 5))
        at += 2 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    if (at > jpeg.size())
        return jpeg;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("Exif\0\0", 6).append(block);
    QByteArray result = jpeg;
    return result.insert(at, segment);
}
