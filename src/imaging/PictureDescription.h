#pragma once

#include <QString>

class QFile;

// What a photo says of itself in words: its EXIF ImageDescription, else its XMP
// dc:description (the default language first). The gallery shows it as the picture's
// alternative text. Plain functions over bytes, safe on any thread.
namespace PictureDescription {

// Reads it from a picture file the caller has opened (any format exiv2 reads), through that
// descriptor and never by a name, so a link or a pipe put under the name since is not read;
// exiv2 reads the metadata segments only, not the pixels. Simplified, cut to a length a
// caption can hold; empty for a file without one or one exiv2 cannot parse. Camera makers'
// placeholders ("OLYMPUS DIGITAL CAMERA", only blanks) count as none.
QString readFromOpened(const QFile &file);

} // namespace PictureDescription
