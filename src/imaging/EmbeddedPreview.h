#pragma once

#include <QImage>
#include <QSize>

class PictureFile;

// The small picture a camera or phone stores beside the photo (the EXIF thumbnail of a
// JPEG, the thumbnail item of a HEIF file, the preview of a raw photo), read in a few
// milliseconds where decoding the photo even at an eighth of its size takes tens. The canvas
// shows it until the real thumbnail is made.
//
// Only a preview that shows the photo as the photo will be shown is returned: turned
// upright like the photo, and with the photo's proportions (many cameras fill a 160 x 120
// thumbnail of a 3:2 photo with black bars). Stateless; safe from any thread.
namespace EmbeddedPreview {

// The smallest fitting preview that covers minimumUprightSize in at least one dimension,
// else the largest fitting one; null when the file has none, or none fits. Never fails
// otherwise: a damaged preview is simply none.
QImage read(const PictureFile &picture, QSize minimumUprightSize);

// True when a preview of this upright size shows the picture's proportions within 2 %.
bool hasProportionsOf(QSize preview, QSize picture);

} // namespace EmbeddedPreview
