#include "imaging/PictureHeader.h"

#include "imaging/EmbeddedMetadata.h"
#include "imaging/HeifDecoder.h"
#include "imaging/JpegXlDecoder.h"
#include "imaging/RawDecoder.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

namespace {

QString unreadableText()
{
    return QStringLiteral("Kein Bildformat, das Pixwand liest, oder die Datei ist beschädigt.");
}

Outcome<PictureHeader> readWithQt(QFile &file, const QByteArray &kind)
{
    QImageReader reader;
    reader.setDevice(&file);
    reader.setFormat(kind);
    if (!reader.canRead())
        return Problem::because(unreadableText());
    PictureHeader header;
    header.format = kind;
    header.storedSize = PictureHeader::storedSizeOf(reader);
    header.transformation = reader.transformation();
    if (header.transformation == QImageIOHandler::TransformationNone
        && (kind == "png" || kind == "webp")) {
        // Qt's reader has read on; the chunks these look at stand at the start.
        file.seek(0);
        header.transformation
                = transformationForExif(readEmbeddedMetadata(file, kind).exifOrientation);
        header.turnedByUs = true;
    }
    return header;
}

} // namespace

Outcome<PictureHeader> PictureHeader::read(QFile &file, const QByteArray &kind)
{
    Outcome<PictureHeader> header = Problem::because(unreadableText());
    if (kind == "heif") {
        if (const Outcome<HeifDecoder::Header> heif = HeifDecoder::readHeader(file)) {
            PictureHeader upright;
            upright.format = heif->format;
            upright.storedSize = heif->size;
            header = upright;
        }
    } else if (kind == "jxl") {
        header = JpegXlDecoder::readHeader(file);
    } else if (kind == "raw") {
        header = RawDecoder::readHeader(file);
    } else if (kind == "tiff") {
        // CR2, NEF, ARW, DNG, PEF and most other raw formats begin as a TIFF does; libraw
        // tells them apart, and refuses a TIFF that holds a finished picture.
        header = RawDecoder::readHeader(file);
        if (!header) {
            file.seek(0);
            header = readWithQt(file, kind);
        }
    } else {
        header = readWithQt(file, kind);
    }
    // A format that tells its size only by decoding; the allocation limit still holds.
    if (header && !header->storedSize.isValid())
        return Problem::because(QStringLiteral("Die Bildgröße ist nicht lesbar"));
    return header;
}

QSize PictureHeader::storedSizeOf(QImageReader &reader)
{
    QSize size = reader.size();
    if (reader.format() == "bmp" && size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

// Mirror and flip first, then a quarter turn clockwise.
QImage PictureHeader::turnedUpright(QImage image) const
{
    if (image.isNull() || transformation == QImageIOHandler::TransformationNone)
        return image;
    image = std::move(image).mirrored(
            transformation.testFlag(QImageIOHandler::TransformationMirror),
            transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (swapsAxes())
        image = image.transformed(QTransform().rotate(90));
    return image;
}
