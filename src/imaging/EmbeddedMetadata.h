#pragma once

#include <QByteArray>
#include <QImageIOHandler>

class QIODevice;

// What a picture file carries beside its pixels that changes how they must be shown: the
// colour profile and the EXIF orientation. Read by us rather than by Qt's readers, which
// ignore the profile when they cannot parse it (table-based profiles), drop it when they turn
// the picture, and ignore the orientation of PNG (eXIf) and WebP (EXIF chunk) altogether.
struct EmbeddedMetadata
{
    QByteArray iccProfile; // empty when the file has none
    int exifOrientation = 0; // 1..8, or 0 when the file tells none
};

// Reads the metadata of a file of the given Qt format ("jpeg", "png", "webp", "tiff"; others
// give nothing) from device, walking its structure with seeks so that the pixel data is not
// read. A damaged structure gives what was found before the damage. Leaves the device's
// position anywhere.
EmbeddedMetadata readEmbeddedMetadata(QIODevice &device, const QByteArray &format);

// The orientation tag (0x0112) of an EXIF block: a TIFF structure, with or without the
// "Exif\0\0" that JPEG puts before it. 0 when it has none or a value outside 1..8.
int exifOrientationOf(const QByteArray &exif);

// How a picture stored with that EXIF orientation is turned upright, as Qt's readers say it.
QImageIOHandler::Transformations transformationForExif(int orientation);
