#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// HEIC and AVIF pictures made at test time, so that no such file sits in the repository.
// Plain ones come from heif-enc (libheif-examples) with Debian's x265 and AOM encoders.
namespace HeifFixtures {

// Why pictures of this suffix ("heic" or "avif") cannot be made here; empty when they can.
// Tests QSKIP with it.
QString missingEncoder(const QString &suffix);

// Encodes image with heif-enc into path (its suffix chooses HEIC or AVIF) at quality 90,
// from a PNG that carries the image's colour space as an ICC profile; extraArguments go to
// heif-enc too (e.g. "--colour_primaries", "12"). False with *error on failure.
bool encode(const QImage &image, const QString &path, const QStringList &extraArguments,
            QString *error);
// The same from a JPEG or PNG file: heif-enc takes over its ICC profile and its EXIF.
bool encodeFile(const QString &source, const QString &path, const QStringList &extraArguments,
                QString *error);

// What heif-enc 1.15 cannot write: a rotation or mirror (irot and imir, numbered like the
// EXIF orientation), and an nclx box naming the primaries and transfer curve (heif-enc
// ignores --colour_primaries; libheif writes the box for AVIF only, HEVC keeps it in the
// bitstream).
struct LibheifOptions
{
    int orientation = 1;
    int nclxPrimaries = 0; // 0: no nclx box
    int nclxTransfer = 13; // sRGB's curve
};

// Writes upright through libheif's own encoder into path (HEIC or AVIF by its suffix). With
// an orientation the stored pixels are turned so that a reader applying the transformation
// sees upright; the pixels are written as they are, whatever colour space upright carries.
bool encodeWithLibheif(const QImage &upright, const QString &path, const LibheifOptions &options,
                       QString *error);

} // namespace HeifFixtures
