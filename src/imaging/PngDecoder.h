#pragma once

#include "imaging/QtDecoder.h"

class QFile;

// A PNG that PngRows reads by rows (not interlaced, colours not by gamma only): scaled while
// it is read, a row at a time, with the filter of the outputs. A PNG has no cheap smaller
// decode, and Qt's reader would hold the whole picture, a gigabyte for the largest we take.
// At full size Qt's reader decodes it.
class PngDecoder : public QtDecoder
{
public:
    using QtDecoder::QtDecoder;

    // Whether the PNG in file (opened, at its start) can be read by rows. Decided when the
    // file is opened, so that a run counts what the decode of the picture will really hold.
    static bool canScale(QFile &file);

    // The smallest size of the picture's shape that covers the minimum, when that is smaller
    // both ways; else the full size.
    QSize decodedSize(QSize minimumUprightSize) const override;

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
