#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;

// Which format a file is, told by its first bytes, never by its name: a photo folder also
// holds .DS_Store, Thumbs.db, desktop.ini, README.txt and .xmp sidecars, and a JPEG may be
// named .png. Only the formats in this table are read as pictures.

// How many leading bytes pictureFormatOf needs to tell every format apart.
inline constexpr qsizetype kFormatHeadBytes = 32;

// The Qt format name ("jpeg", "png", "gif", "bmp", "tiff", "webp", "ico") that the leading
// bytes announce, "heif" for HEIC, HEIF and AVIF (which libheif reads, see HeifDecoder), or an
// empty array when they match no format we read.
QByteArray pictureFormatOf(QByteArrayView head);

// Why a file that is no picture cannot be opened, in German.
QString noPictureText();

// Opens path by its bytes (see RawPath), so a name that is not UTF-8 opens too. Only a
// regular file: a pipe put in a picture's place would block the reader for ever.
bool openPictureFile(QFile &file, const QString &path);

// For tests only: watcher is told the path of every file openPictureFile is asked to open,
// on the thread that asks, before it opens it, so that a test can count how often a reading
// opens each file. Null, the default, tells nobody. Set it before the work and reset it to
// null after; it is read atomically, but what it calls must itself be safe on every thread
// that opens files meanwhile.
using PictureFileOpenWatcher = void (*)(const QString &path);
void watchPictureFileOpens(PictureFileOpenWatcher watcher);
