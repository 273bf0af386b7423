#include "imaging/QuarterTurns.h"

#include "imaging/Exiv2Setup.h"

#include <QColorSpace>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <array>

namespace QuarterTurns {

namespace {

// An orientation as "mirror left to right first (or not), then turn clockwise so many
// quarters": the eight EXIF orientations are the eight such pairs, and a further turn only
// adds to the quarters.
struct Placement
{
    bool mirrored;
    int quarters;
};

// Index: EXIF orientation - 1.
constexpr std::array<Placement, 8> kPlacements {{
        {false, 0}, // 1: as stored
        {true, 0}, // 2: mirrored left to right
        {false, 2}, // 3: half a turn
        {true, 2}, // 4: mirrored top to bottom
        {true, 3}, // 5: transposed
        {false, 1}, // 6: a quarter clockwise
        {true, 1}, // 7: transversed
        {false, 3}, // 8: a quarter anticlockwise
}};

} // namespace

int normalised(int turns)
{
    return ((turns % 4) + 4) % 4;
}

QSize turnedSize(QSize upright, int turns)
{
    return normalised(turns) % 2 == 1 ? upright.transposed() : upright;
}

QImage turnedImage(const QImage &image, int turns)
{
    const int quarters = normalised(turns);
    if (quarters == 0 || image.isNull())
        return image;
    // Multiples of 90 degrees are moved pixel for pixel by Qt, whatever the transformation
    // mode.
    QImage turned = image.transformed(QTransform().rotate(90.0 * quarters));
    turned.setColorSpace(image.colorSpace());
    return turned;
}

int combinedOrientation(int orientation, int turns)
{
    const Placement own
            = kPlacements.at(orientation >= 1 && orientation <= 8 ? orientation - 1 : 0);
    const Placement wanted {own.mirrored, normalised(own.quarters + turns)};
    for (int i = 0; i < int(kPlacements.size()); ++i) {
        if (kPlacements[i].mirrored == wanted.mirrored
            && kPlacements[i].quarters == wanted.quarters)
            return i + 1;
    }
    return 1; // not reached: every pair is in the table
}

Outcome<QByteArray> withTurnedOrientation(const QByteArray &jpeg, int turns)
{
    prepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return Problem::because(QStringLiteral("Die Datei ist kein JPEG."));
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        const int own = found != exif.end() && found->count() > 0 ? int(found->toLong()) : 1;
        exif["Exif.Image.Orientation"] = uint16_t(combinedOrientation(own, turns));
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char *>(written.pData_), written.size_);
    } catch (const std::exception &error) {
        return Problem::because(QStringLiteral("Die Ausrichtung kann nicht gesetzt werden: %1")
                                        .arg(QString::fromLocal8Bit(error.what())));
    }
}

} // namespace QuarterTurns
