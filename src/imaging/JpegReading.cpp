#include "imaging/JpegReading.h"

#include "imaging/PictureDecoder.h"

#include <QSysInfo>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jpeglib.h>

#include <jerror.h> // after jpeglib.h, whose types its codes belong to

namespace JpegReading {

namespace {

// libjpeg reports through these callbacks; a fatal error or a damaging warning jumps back
// to read(). Everything with a destructor lives in Decompression, outside the frame that
// calls setjmp, so the jump skips none.
struct Decompression
{
    jpeg_error_mgr errors {}; // first: libjpeg's pointer to it is cast back to the whole
    std::jmp_buf jump {};
    jpeg_decompress_struct info {};
    int damage = 0; // the message code of the damaging warning, 0 for a fatal error
    int damageParameter = 0;
    int fatal = 0; // the code of a fatal error
    std::vector<JSAMPLE> cmykRow;
};

Decompression &decompressionOf(j_common_ptr info)
{
    return *reinterpret_cast<Decompression *>(info->err);
}

bool isDamage(int code)
{
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
        return true;
    default: // JWRN_ADOBE_XFORM, JWRN_JFIF_MAJOR, JWRN_NOT_SEQUENTIAL, JWRN_BOGUS_ICC, ...
        return false;
    }
}

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    Decompression &decompression = decompressionOf(info);
    decompression.fatal = info->err->msg_code;
    std::longjmp(decompression.jump, 1);
}

// Level -1 is a warning; higher levels are traces, which we never ask for.
void hearMessage(j_common_ptr info, int level)
{
    if (level != -1 || !isDamage(info->err->msg_code))
        return;
    Decompression &decompression = decompressionOf(info);
    decompression.damage = info->err->msg_code;
    decompression.damageParameter = info->err->msg_parm.i[0];
    std::longjmp(decompression.jump, 1);
}

QString damageText(int code, int parameter)
{
    switch (code) {
    case JWRN_JPEG_EOF:
        return QStringLiteral("die Datei endet vor dem Ende der Bilddaten");
    case JWRN_HIT_MARKER:
        return QStringLiteral("die Bilddaten brechen vor ihrem Ende ab");
    case JWRN_EXTRANEOUS_DATA:
        return parameter == 1 ? QStringLiteral("1 überzähliges Byte in den Bilddaten")
                              : QStringLiteral("%1 überzählige Bytes in den Bilddaten")
                                        .arg(QString::number(parameter));
    case JWRN_MUST_RESYNC:
        return QStringLiteral("eine Neustartmarke der Bilddaten fehlt");
    case JWRN_BOGUS_PROGRESSION:
        return QStringLiteral("die Abschnitte der progressiven Bilddaten passen nicht zusammen");
    default:
        return QStringLiteral("die Bilddaten enthalten einen ungültigen Code");
    }
}

Problem failure(const Decompression &decompression)
{
    if (decompression.fatal == JERR_OUT_OF_MEMORY)
        return Problem::because(
                QStringLiteral("Der Arbeitsspeicher reicht nicht, um das Bild zu lesen."));
    const QString reason = decompression.damage
            ? damageText(decompression.damage, decompression.damageParameter)
            : QStringLiteral("die JPEG-Daten sind ungültig");
    return Problem::because(QStringLiteral("Die Datei ist beschädigt: %1.").arg(reason));
}

J_COLOR_SPACE outputSpaceFor(J_COLOR_SPACE stored)
{
    if (stored == JCS_GRAYSCALE)
        return JCS_GRAYSCALE;
    if (stored == JCS_CMYK || stored == JCS_YCCK)
        return JCS_CMYK;
    // Straight into Format_RGB32's bytes, the padding byte opaque.
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
}

// Adobe writes CMYK inverted; this is how Qt's reader has always shown such files.
void convertCmykRow(const JSAMPLE *in, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

void readRows(Decompression &decompression, QImage &image)
{
    jpeg_decompress_struct &info = decompression.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    if (cmyk)
        decompression.cmykRow.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? decompression.cmykRow.data() : image.scanLine(y);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break; // only with a suspending source, which ours is not
        if (cmyk)
            convertCmykRow(row, reinterpret_cast<QRgb *>(image.scanLine(y)), info.output_width);
    }
}

enum class Read { Done, Failed, OtherSize, NoMemory };

// No object with a destructor may be made in this frame after setjmp: the jump back would
// skip it.
Read read(Decompression &decompression, const QByteArray &bytes, int numerator,
          QSize expectedStoredSize, QImage &image)
{
    jpeg_decompress_struct &info = decompression.info;
    if (setjmp(decompression.jump))
        return Read::Failed;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (expectedStoredSize.isValid()
        && QSize(int(info.image_width), int(info.image_height)) != expectedStoredSize)
        return Read::OtherSize;
    info.scale_num = unsigned(numerator);
    info.scale_denom = 8;
    info.out_color_space = outputSpaceFor(info.jpeg_color_space);
    jpeg_calc_output_dimensions(&info);
    image = QImage(int(info.output_width), int(info.output_height),
                   info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8
                                                         : QImage::Format_RGB32);
    if (image.isNull())
        return Read::NoMemory;
    jpeg_start_decompress(&info);
    readRows(decompression, image);
    jpeg_finish_decompress(&info); // hears a damaged end too
    return Read::Done;
}

} // namespace

Outcome<QImage> decode(const QByteArray &bytes, int numerator, QSize expectedStoredSize)
{
    Decompression decompression;
    decompression.info.err = jpeg_std_error(&decompression.errors);
    decompression.errors.error_exit = leaveOnError;
    decompression.errors.emit_message = hearMessage;
    QImage image;
    const Read result
            = read(decompression, bytes, qBound(1, numerator, 8), expectedStoredSize, image);
    jpeg_destroy_decompress(&decompression.info); // also after a failed create: then a no-op
    switch (result) {
    case Read::Done:
        return image;
    case Read::OtherSize:
        return PictureDecoder::changed();
    case Read::NoMemory:
        decompression.fatal = JERR_OUT_OF_MEMORY;
        break;
    case Read::Failed:
        break;
    }
    return failure(decompression);
}

} // namespace JpegReading
