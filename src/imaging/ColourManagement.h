#pragma once

#include <QByteArray>
#include <QImage>

// Colour management through LittleCMS: every embedded profile, matrix and table-based alike,
// is converted to sRGB, the space of the web and of our JPEG outputs. Qt's own conversion
// knows only matrix profiles and shows a picture with a table-based one in false colours.
//
// Safe from any thread at the same time. A transform is built once per profile and kept
// (a few dozen at most), since a folder's photos mostly share one or two profiles.

// The pixels of image converted from iccProfile to sRGB, tagged as sRGB. An image without
// profile counts as sRGB already and comes back as it is, so does one whose profile cannot
// be used (damaged, or for another colour model than the pixels, such as a CMYK profile on
// pixels Qt has already made RGB). Pixels come out at 8 bits per channel; alpha is kept.
// Cost grows with the pixels, so call it on the smallest image that serves.
QImage convertToSRgb(QImage image, const QByteArray &iccProfile);
