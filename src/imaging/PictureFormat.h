#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Which format a file is, told by its first bytes, never by its name: a photo folder also
// holds .DS_Store, Thumbs.db, desktop.ini, README.txt and .xmp sidecars, and a JPEG may be
// named .png. Only the formats in this table are read as pictures.

// How many leading bytes pictureFormatOf needs to tell every format apart.
inline constexpr qsizetype kFormatHeadBytes = 32;

// The Qt format name ("jpeg", "png", "gif", "bmp", "tiff", "webp", "ico") that the leading
// bytes announce, "heif" for HEIC, HEIF and AVIF (which libheif reads, see HeifDecoder), "jxl"
// for JPEG XL (libjxl, see JpegXlDecoder), "raw" for the raw photo formats with a signature of
// their own (RAF, CR3, ORF, RW2, ...; those that begin as a TIFF are "tiff" here, see
// PictureHeader::read), or an empty array when they match no format we read.
QByteArray pictureFormatOf(QByteArrayView head);

// Why a file that is no picture cannot be opened, in German.
QString noPictureText();

// Whether a name ends in one of the extensions pictures are saved under (.jpg, .png, .heic,
// the raw photos' .dng, .cr2, .nef and the like, without regard to case). Content decides what a
// file is; the name only decides what a file without a picture's first bytes was meant to be: a
// damaged picture, which keeps its place, or folder junk such as an empty .nomedia, which is left
// out.
bool hasPictureExtension(const QString &path);
