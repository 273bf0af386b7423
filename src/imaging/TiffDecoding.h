#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// TIFFs that Qt's reader gets wrong, decoded by libtiff itself. Qt reads 16-bit samples
// stored plane by plane (one plane of red, then green, then blue) as if they were
// interleaved and passes the noise off as the picture; libtiff's RGBA reader understands
// every layout it can decode at all.

// True when Qt's reader would misread the TIFF held in bytes: samples stored in separate
// planes at other than 8 bits.
bool needsLibtiff(const QByteArray &bytes);

// Decodes the first image of the TIFF as stored (the orientation tag is left to the
// caller), 8 bits per channel. A Problem when libtiff cannot.
Outcome<QImage> decodeWithLibtiff(const QByteArray &bytes);
