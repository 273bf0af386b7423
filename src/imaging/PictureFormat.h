#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;
struct FileIdentity;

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

// Whether a name ends in one of the extensions pictures are saved under (.jpg, .png, .heic
// and the like, without regard to case). Content decides what a file is; the name only
// decides what a file without a picture's first bytes was meant to be: a damaged picture,
// which keeps its place, or folder junk such as an empty .nomedia, which is left out.
bool hasPictureExtension(const QString &path);

// What openPictureFile found when it opened nothing: the errno of the failed open, or this
// when the path leads to something else than a regular file.
inline constexpr int kNotARegularFile = -1;

// The one opener of picture files. Opens path by its bytes (see RawPath), so a name that is
// not UTF-8 opens too; without following a link at the path itself (the reading resolves a
// link once, see PictureFile::open, and every open after it takes the file found then, never
// what a link there leads to now); and without blocking: only a regular file, checked on the
// open descriptor, since a pipe put in a picture's place would block the reader for ever.
// Gives 0 with file open and *identity (when given) that of the opened file, else why not
// (an errno or kNotARegularFile) with file closed.
int openPictureFile(QFile &file, const QString &path, FileIdentity *identity = nullptr);

// For tests only: watcher is told the path of every file openPictureFile is asked to open,
// on the thread that asks, before it opens it, so that a test can count how often a reading
// opens each file. Null, the default, tells nobody. Set it before the work and reset it to
// null after; it is read atomically, but what it calls must itself be safe on every thread
// that opens files meanwhile.
using PictureFileOpenWatcher = void (*)(const QString &path);
void watchPictureFileOpens(PictureFileOpenWatcher watcher);
