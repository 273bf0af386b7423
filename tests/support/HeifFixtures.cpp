/*
 * Makes HEIC and AVIF files by two routes. The first runs the heif-enc program on a PNG or JPEG,
 * with encode() saving its image as a temporary PNG and handing that to encodeFile(). The second
 * drives libheif directly, so that orientation and nclx values can be set on the picture itself.
 * Both take the output format from the path's suffix, and both return false with a message in
 * *error when a step fails.
 */
#include "HeifFixtures.h"

#include "TestPictures.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <libheif/heif.h>

#include <memory>

namespace HeifFixtures {

namespace {

heif_compression_format compressionFor(const QString &path)
{
    // The suffix is compared in lower case, so "a.AVIF" gives AV1; every other suffix, or none,
    // falls to HEVC.
    return QFileInfo(path).suffix().toLower() == "avif" ? heif_compression_AV1
                                                        : heif_compression_HEVC;
}

// True means failure, and only then is *error written, so calls can be chained with && and the
// first message is kept.
bool failed(const heif_error &result, QString *error)
{
    if (result.code == heif_error_Ok)
        return false;
    *error = QString::fromUtf8(result.message);
    return true;
}

// An 8-bit interleaved RGB heif_image holding the pixels of image.
heif_image *heifImageOf(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image *heif = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &heif)
                .code
        != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(heif, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(heif, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because the two buffers may pad them differently: QImage
    // aligns scan lines to 4 bytes, so a row 5 pixels wide has 15 bytes of samples in a 16-byte
    // line, while libheif reports its own stride.
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return heif;
}

} // namespace

QString missingEncoder(const QString &suffix)
{
    if (QStandardPaths::findExecutable("heif-enc").isEmpty())
        return QStringLiteral("heif-enc is not installed (libheif-examples)");
    heif_init(nullptr);
    const heif_compression_format format
            = suffix == "avif" ? heif_compression_AV1 : heif_compression_HEVC;
    if (!heif_have_encoder_for_format(format))
        return QStringLiteral("libheif has no %1 encoder here (x265 or AOM)").arg(suffix);
    return QString();
}

bool encode(const QImage &image, const QString &path, const QStringList &extraArguments,
            QString *error)
{
    // The suffix is appended, not replaced: "a.heic" goes through "a.heic.png", which is removed
    // whether or not the encoder succeeds.
    const QString png = path + ".png";
    if (!image.save(png, "png")) {
        *error = QStringLiteral("cannot write %1").arg(png);
        return false;
    }
    const bool ok = encodeFile(png, path, extraArguments, error);
    QFile::remove(png);
    return ok;
}

bool encodeFile(const QString &source, const QString &path, const QStringList &extraArguments,
                QString *error)
{
    QProcess encoder;
    // Merging the channels lets the single readAll() below put error output as well as normal
    // output into the message.
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(QStandardPaths::findExecutable("heif-enc"),
                  QStringList {"-q", "90"} + extraArguments + QStringList {"-o", path, source});
    // waitForFinished() is false both when the program never started and when 60 seconds run out.
    // The size test also rejects a run that exits with 0 but leaves a missing or empty file.
    const bool ok = encoder.waitForFinished(60000) && encoder.exitStatus() == QProcess::NormalExit
            && encoder.exitCode() == 0 && QFileInfo(path).size() > 0;
    if (!ok)
        *error = QStringLiteral("heif-enc failed: ") + QString::fromLocal8Bit(encoder.readAll());
    return ok;
}

bool encodeWithLibheif(const QImage &upright, const QString &path, const LibheifOptions &options,
                       QString *error)
{
    heif_init(nullptr);
    // Declared first, so it is destroyed last, after the encoder, image and options below have
    // been released.
    const std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(),
                                                                          heif_context_free);
    heif_encoder *encoderPointer = nullptr;
    if (failed(heif_context_get_encoder_for_format(context.get(), compressionFor(path),
                                                   &encoderPointer),
               error))
        return false;
    const std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoder(encoderPointer,
                                                                          heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    // The pixels are turned here and the matching orientation is recorded in the encoding options
    // below. The two must use the same value, or a reader would not get upright back.
    const std::unique_ptr<heif_image, void (*)(const heif_image *)> image(
            heifImageOf(TestPictures::storedFor(upright, options.orientation)), heif_image_release);
    if (!image) {
        *error = QStringLiteral("cannot make the heif_image");
        return false;
    }
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx *)> nclx(
            heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
    if (options.nclxPrimaries != 0) {
        heif_nclx_color_profile_set_color_primaries(nclx.get(), uint16_t(options.nclxPrimaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx.get(),
                                                             uint16_t(options.nclxTransfer));
        heif_image_set_nclx_color_profile(image.get(), nclx.get());
    }
    const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options *)> encoding(
            heif_encoding_options_alloc(), heif_encoding_options_free);
    encoding->image_orientation = heif_orientation(options.orientation);
    // The file is written only if encoding succeeded, since && stops at the first failure.
    return !failed(heif_context_encode_image(context.get(), image.get(), encoder.get(),
                                             encoding.get(), nullptr),
                   error)
            && !failed(
                    heif_context_write_to_file(context.get(), QFile::encodeName(path).constData()),
                    error);
}

} // namespace HeifFixtures
