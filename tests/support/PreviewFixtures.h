#pragma once

#include <QByteArray>
#include <QImage>

// JPEGs that carry an EXIF thumbnail, as cameras and phones write them, made through exiv2
// at test time. Also compiled into the main-window benchmark.
namespace PreviewFixtures {

// The JPEG with storedPreview as its EXIF thumbnail (in the stored orientation, as cameras
// keep it) and the EXIF orientation tag set; any EXIF block it had is replaced. Null when
// exiv2 refuses.
QByteArray withExifPreview(const QByteArray &jpeg, const QImage &storedPreview, int orientation);

} // namespace PreviewFixtures
