/*
 * Adds tags to a picture held in memory and reads them back, all through exiv2 and without
 * touching the disk. withTags() and tagsOf() both open the bytes with openBytes() and catch
 * exiv2's exceptions, each turning them into a result of its own. writtenBytes() does not catch,
 * so a direct caller has to.
 */
#include "MetadataFixtures.h"

#include <exiv2/exiv2.hpp>

namespace MetadataFixtures {

namespace {

Exiv2::Image::AutoPtr openBytes(const QByteArray &picture)
{
    Exiv2::XmpParser::initialize();
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(picture.constData()),
                                     long(picture.size()));
}

} // namespace

QByteArray withTags(const QByteArray &picture, const Tags &tags)
{
    try {
        auto image = openBytes(picture);
        // Loads the existing tags first; otherwise writeMetadata() would replace them with just
        // the new ones.
        image->readMetadata();
        for (const auto &[key, value] : tags) {
            const std::string name = key.toStdString();
            // The key's prefix picks the container; anything that is neither Exif nor Iptc is
            // treated as an XMP key.
            if (key.startsWith("Exif."))
                image->exifData()[name].setValue(value.toStdString());
            else if (key.startsWith("Iptc."))
                image->iptcData()[name].setValue(value.toStdString());
            else
                image->xmpData()[name].setValue(value.toStdString());
        }
        return writtenBytes(*image);
    } catch (const std::exception &) {
        return QByteArray();
    }
}

QByteArray writtenBytes(Exiv2::Image &image)
{
    image.writeMetadata();
    Exiv2::BasicIo &io = image.io();
    // Reading starts at the current position, so rewind to get the file from its first byte.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char *>(written.pData_), qsizetype(written.size_));
}

Tags cameraTags()
{
    return {{"Exif.Image.Make", "Pixwand Optics"},
            {"Exif.Image.Model", "PW-1"},
            {"Exif.Photo.BodySerialNumber", "SN 0042 1337"},
            {"Exif.Photo.LensSerialNumber", "L 77"},
            {"Exif.Photo.MakerNote", "80 87 77 78 1 2 3 4 5 6 7 8"},
            {"Exif.GPSInfo.GPSVersionID", "2 3 0 0"},
            {"Exif.GPSInfo.GPSLatitudeRef", "N"},
            {"Exif.GPSInfo.GPSLatitude", "48/1 8/1 2/1"},
            {"Exif.GPSInfo.GPSLongitudeRef", "E"},
            {"Exif.GPSInfo.GPSLongitude", "11/1 34/1 5/1"}};
}

QMap<QString, QString> tagsOf(const QByteArray &picture)
{
    QMap<QString, QString> tags;
    try {
        auto image = openBytes(picture);
        image->readMetadata();
        // insert() replaces an equal key, so of a repeated tag, such as several IPTC keywords,
        // only the last value stays.
        for (const Exiv2::Exifdatum &datum : image->exifData())
            tags.insert(QString::fromStdString(datum.key()),
                        QString::fromStdString(datum.toString()));
        for (const Exiv2::Iptcdatum &datum : image->iptcData())
            tags.insert(QString::fromStdString(datum.key()),
                        QString::fromStdString(datum.toString()));
        for (const Exiv2::Xmpdatum &datum : image->xmpData())
            tags.insert(QString::fromStdString(datum.key()),
                        QString::fromStdString(datum.toString()));
    } catch (const std::exception &) {
        // This entry tells a failed read from a file without metadata, which gives an empty map.
        tags.insert("unreadable", QString());
    }
    return tags;
}

} // namespace MetadataFixtures
