#pragma once

#include <QByteArray>
#include <QString>

class KnownFile;

#include <optional>

// When a photo was taken, as an instant (ms since the epoch, UTC), so that photos of two
// cameras, or of a camera and a phone in another time zone, fall into one order: the EXIF
// DateTimeOriginal with its sub-seconds (SubSecTimeOriginal) and its offset from UTC
// (OffsetTimeOriginal; without one the time is taken as local time, as a camera shows it),
// read with exiv2 from JPEG, TIFF, PNG and WebP, with libheif from HEIC and AVIF and with
// libjxl from a JPEG XL container's EXIF box; else the file's modification time.
//
// The file is read as the picture was, through the descriptor of KnownFile::openUnchanged and
// never by its name: a name that is not UTF-8 is read from the right file, and a pipe or
// another file put in its place since the reading is not read at all.
class CaptureTime
{
public:
    // The EXIF time, else the modification time the file had when it was read into the list.
    static qint64 of(const KnownFile &file);
    // The modification time of what stands at path, looked at without opening it (a pipe
    // there must not block), for a file that opened as no picture; 0 when there is nothing.
    static qint64 ofUnopened(const QString &path);
    // The EXIF time of the file alone; nothing when it has none that can be read, or when
    // the file is no longer the one read.
    static std::optional<qint64> fromExif(const KnownFile &file);
    // The instant the three EXIF fields give ("2026:12:14 10:30:00", "25", "+01:00");
    // nothing for a date that is no date.
    static std::optional<qint64> fromFields(const QString &dateTime, const QString &subSeconds,
                                            const QString &offset);
};
