#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// Every JPEG we decode goes through libjpeg here, with its warnings heard: libjpeg fills
// what it cannot decode with grey and only warns, and Qt's reader passes that off as a
// whole picture. A warning that tells of damaged or missing data (a file cut short, an end
// marker or garbage inside the entropy-coded data, a bad code, a lost restart marker, stray
// bytes before a marker, scans that contradict each other) fails the decode, as libvips's
// fail_on=warning does. Warnings about the file's description alone (an unknown Adobe
// transform or JFIF revision, unusual scan parameters of a sequential file, a bad ICC
// segment) leave the pixels whole and are ignored.
//
// Safe on any thread, several at once.
namespace JpegReading {

// Decodes bytes at numerator/8 of the stored size (numerator 1..8), as stored (not turned):
// Format_Grayscale8 for a grey JPEG, else Format_RGB32 (CMYK as Adobe writes it, inverted).
// When expectedStoredSize is valid, a file whose frame declares another size fails as
// changed. Returns the reason in German, without the file's name, for a damaged file
// ("Die Datei ist beschädigt: …") or too little memory.
Outcome<QImage> decode(const QByteArray &bytes, int numerator, QSize expectedStoredSize = {});

} // namespace JpegReading
