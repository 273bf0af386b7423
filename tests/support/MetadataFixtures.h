#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace Exiv2 {
class Image;
}

// Photos that carry EXIF, IPTC and XMP tags as cameras and photo programs write them, made
// through exiv2 at test time, and what exiv2 reads back from an output.
namespace MetadataFixtures {

// Tags as exiv2 keys and their values as text ("Exif.Image.Artist", "Xmp.dc.creator",
// "Iptc.Application2.Byline"; a rational "48/1 8/1 0/1", undefined bytes "65 66 67").
using Tags = QList<QPair<QString, QString>>;

// The picture with tags added to the metadata it has. Null when exiv2 refuses.
QByteArray withTags(const QByteArray &picture, const Tags &tags);

// What a camera writes beside its author and time: GPS position, make, model, serial
// numbers and a maker note. Add an EXIF thumbnail with PreviewFixtures.
Tags cameraTags();

// Every tag exiv2 reads from the file, its key and value as text; empty for a file
// without metadata.
QMap<QString, QString> tagsOf(const QByteArray &picture);

// Writes the metadata set on image and gives the whole file as it now stands.
QByteArray writtenBytes(Exiv2::Image &image);

} // namespace MetadataFixtures
