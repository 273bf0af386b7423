#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// HEIF pictures (HEIC from phones, AVIF) through libheif, which Qt cannot read without an
// extra plugin. libheif applies the file's rotation, mirror and crop itself, so every size
// here is already upright and there is no transformation left for the caller.
//
// Stateless; safe from any thread, several at once.
namespace HeifDecoder {

// True when head (the first bytes of a file, at least 12) starts a HEIF or AVIF file.
bool isHeif(const QByteArray &head);

struct Header
{
    QSize size; // upright, after the file's own transformations
    QByteArray format; // "heic", "heif" or "avif"
};

// Reads what describes the primary picture from file (opened, at its start) without
// decoding pixels; libheif seeks over the coded data. False for a damaged or unsupported
// file.
bool readHeader(QIODevice &file, Header *header);

// Decodes the primary picture of a whole file's bytes, upright, 8 bits per channel, with its
// colour space attached (the embedded ICC profile, else the one its nclx box names; none is
// sRGB). The embedded ICC profile's bytes go to *iccProfile (empty without one), for a
// conversion that also knows the table-based profiles Qt cannot read. Null with *error set
// for a file that libheif cannot decode. The image shares no memory with bytes.
QImage decode(const QByteArray &bytes, QString *error, QByteArray *iccProfile = nullptr);

// The smallest thumbnail item of the primary picture that covers minimumSize in at least one
// dimension, else the largest, decoded upright by its own transformations with its colour
// space attached; libheif reads only the boxes and that item's data from file (opened, at
// its start). Null when there is none or it cannot be decoded.
QImage decodeThumbnail(QIODevice &file, QSize minimumSize);

// How many bytes a decode holds at its peak for each pixel: the RGBA result and the
// decoder's YCbCr frames, which live at the same time while libheif converts them.
constexpr qint64 kPeakBytesPerPixel = 12;

} // namespace HeifDecoder
