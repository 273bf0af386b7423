#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// When a photo was taken, as an instant (ms since the epoch, UTC), so that photos of two
// cameras, or of a camera and a phone in another time zone, fall into one order: the EXIF
// DateTimeOriginal with its sub-seconds (SubSecTimeOriginal) and its offset from UTC
// (OffsetTimeOriginal; without one the time is taken as local time, as a camera shows it),
// read with exiv2 from JPEG, TIFF, PNG and WebP and with libheif from HEIC and AVIF; else the
// file's modification time.
class CaptureTime
{
public:
    static qint64 of(const QString &path);
    // The EXIF time of the file alone; nothing when it has none that can be read.
    static std::optional<qint64> fromExif(const QString &path);
    // The instant the three EXIF fields give ("2026:12:14 10:30:00", "25", "+01:00");
    // nothing for a date that is no date.
    static std::optional<qint64> fromFields(const QString &dateTime, const QString &subSeconds,
                                            const QString &offset);
};
