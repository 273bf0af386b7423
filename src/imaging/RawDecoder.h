#pragma once

#include "imaging/PictureDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

// Raw photos (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF and whatever else libraw opens)
// decoded from the sensor's data by libraw, as `dcraw_emu -w -o 1` renders them: the
// camera's white balance, sRGB, 8 bits, and the raw's orientation applied, so the result is
// upright and the header's sizes are upright from the start, as for HEIF.
//
// Demosaicing by PPG: at a web gallery's sizes it matches libraw's default AHD within far
// more than the eye sees (above 50 dB at 640 x 480 from 24 megapixels) and takes two thirds
// of its time. When every output needs no more than half the photo, libraw's half-size
// decode (each 2 x 2 block of the mosaic one pixel, no demosaicing) serves instead, the
// counterpart of a JPEG's DCT scale.
//
// Every call has its own LibRaw object (the thread-safe build), so any thread may decode,
// several at once. libraw's messages never reach stderr: its callbacks go to us.
class RawDecoder : public PictureDecoder
{
public:
    // What libraw holds beside the picture while it decodes, for each output pixel: the
    // 4 x 16-bit working image (8 bytes), the 8-bit image it hands over (3) and ours in
    // Format_RGB32 (4). The sensor's mosaic comes on top (header().raw.sensorBytes).
    static constexpr qint64 kPeakBytesPerPixel = 15;

    using PictureDecoder::PictureDecoder;

    // Reads what libraw tells without unpacking the sensor data from file (opened; read from
    // its start), reading only the parts libraw asks for. A Problem with the German reason
    // for a file libraw cannot open, which for a plain TIFF from an editor is the answer that
    // it is no raw photo.
    static Outcome<PictureHeader> readHeader(QIODevice &file);

    // The thumbnail the camera embedded (a JPEG or a bitmap), turned upright by the raw's
    // orientation; libraw reads only its bytes from file (opened). Null when there is none or
    // it cannot be decoded.
    static QImage decodeThumbnail(QIODevice &file);

    // The half size when it is at least minimumUprightSize both ways, else the full size.
    QSize decodedSize(QSize minimumUprightSize) const override;
    qint64 peakBytes(QSize minimumUprightSize) const override;

    // "Die Rohdatei kann nicht gelesen werden: …" with libraw's error code said in German.
    static QString unreadableText(int libRawCode);

protected:
    Outcome<Pixels> decodePixels(const QByteArray &bytes, QSize minimumUprightSize) const override;
};
