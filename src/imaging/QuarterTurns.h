#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// The quarter turns the user gives a picture (clockwise, 0 to 3), applied on top of the
// picture's own EXIF orientation: the grid, the full view and every JPEG output show the
// upright picture turned by them. Plain functions over values, safe on any thread.
namespace QuarterTurns {

// turns brought into 0..3: -1 (one turn to the left) is 3.
int normalised(int turns);
// The size of an upright picture after the turns: width and height trade places for an odd
// number. Its own inverse, so it also gives the upright size of a turned one.
QSize turnedSize(QSize upright, int turns);
// The image turned clockwise by the turns, pixel for pixel (no resampling); the image itself
// for none.
QImage turnedImage(const QImage &image, int turns);
// The EXIF orientation (1..8) that shows the stored pixels of a picture with orientation
// (0 for none, counted as 1) turned by the turns as well.
int combinedOrientation(int orientation, int turns);

// The JPEG file's bytes with their EXIF orientation set to the combined orientation of the
// one they carry and the turns; every other byte of the scan, so every pixel, stays as it
// was. A Problem in German when exiv2 cannot read or write the file's metadata.
Outcome<QByteArray> withTurnedOrientation(const QByteArray &jpeg, int turns);

} // namespace QuarterTurns
