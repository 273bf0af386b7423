#pragma once

#include "imaging/QtDecoder.h"

class QFile;

// Every PNG. One that PngRows reads by rows (colours not by gamma only) is scaled while it is
// read, a row at a time, with the filter of the outputs, at eight bits a channel: a PNG has
// no cheap smaller decode, and Qt's reader would hold the whole picture, a gigabyte for the
// largest we take, twice that at 16 bits. An interlaced one holds half of it (see PngRows).
// At full size, and for the rest, Qt's reader decodes it whole; what that holds (eight bytes
// a pixel at 16 bits, and its conversion to eight) is what peakBytes counts.
class PngDecoder : public QtDecoder
{
public:
    // What the file's header tells about its reading, decided when the file is opened, so
    // that a run counts what the decode of the picture will really hold.
    struct Layout
    {
        bool byRows = false; // PngRows reads it
        bool interlaced = false;
        bool sixteenBits = false;
    };

    PngDecoder(PictureHeader header, Layout layout)
        : QtDecoder(std::move(header))
        , m_layout(layout)
    { }

    // The layout of the PNG in file (opened, at its start).
    static Layout layoutOf(QFile &file);

    // The smallest size of the picture's shape that covers the minimum, when that is smaller
    // both ways and the PNG is read by rows; else the full size.
    QSize decodedSize(QSize minimumUprightSize) const override;
    qint64 peakBytes(QSize minimumUprightSize) const override;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;

private:
    Layout m_layout;
};
