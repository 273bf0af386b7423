#pragma once

#include <QByteArray>
#include <QString>

// Who made a photo and when, the only metadata a web output may carry (key "URHEBER"): the
// photographer's name (EXIF Artist), the rights (EXIF Copyright) and the capture time (EXIF
// DateTimeOriginal, "2026:12:14 10:30:00"). Everything else a camera writes stays behind:
// where the photo was taken, the camera's serial number and maker notes, the thumbnail.
// Plain values, safe on any thread.
struct Authorship
{
    QString artist;
    QString copyright;
    QString dateTimeOriginal;

    bool isEmpty() const
    {
        return artist.isEmpty() && copyright.isEmpty() && dateTimeOriginal.isEmpty();
    }

    // Reads them from the bytes of a picture file (any format exiv2 reads, and a JPEG XL's
    // EXIF box through libjxl), once per picture.
    // A photo that names its author only in IPTC (By-line, CopyrightNotice) or XMP
    // (dc:creator, dc:rights) gives those instead of the missing EXIF fields. Empty for a
    // file without them or one exiv2 cannot parse.
    static Authorship readFrom(const QByteArray &fileBytes);

    // The EXIF block (a TIFF structure, without "Exif\0\0") holding only the fields that are
    // not empty; empty when all are.
    QByteArray exifBlock() const;

    // The JPEG with that block as an APP1 segment right after its start marker and, where the
    // encoder wrote one, its JFIF segment. The JPEG unchanged when there is nothing to carry
    // or it does not begin like a JPEG.
    QByteArray insertInto(const QByteArray &jpeg) const;
};
