#pragma once

#include <QImage>
#include <QString>

// Decodes made at test time by another program, ImageMagick, to judge ours by: a file that
// it decodes must come out of ours the same or be refused, and one that it refuses must
// not pass for a picture with us.
namespace ReferenceDecode {

// ImageMagick's command on this machine, or an empty text when there is none (a stand-in
// named "convert" that is not ImageMagick does not count).
QString program();

// The first picture of the file as ImageMagick decodes it, upright by its EXIF orientation
// and at 8 bits per channel; a null image when it refuses the file.
QImage decode(const QString &path);

} // namespace ReferenceDecode
