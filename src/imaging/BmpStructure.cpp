#include "imaging/BmpStructure.h"

#include <bit>
#include <cstdlib>

namespace {

constexpr quint32 kUncompressed = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;
constexpr qsizetype kFileHeader = 14;

quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The masks of a BITFIELDS picture stand right after a 40-byte info header, or inside a
// longer one at the same place.
bool hasWideMask(const QByteArray &head)
{
    for (int channel = 0; channel < 3; ++channel) {
        const qsizetype at = kFileHeader + 40 + 4 * channel;
        if (head.size() < at + 4)
            return false;
        if (std::popcount(littleEndian(head, at, 4)) > 8)
            return true;
    }
    return false;
}

} // namespace

namespace BmpStructure {

QString problem(const QByteArray &head, qint64 fileSize)
{
    const qsizetype infoSize = head.size() >= 18 ? qsizetype(littleEndian(head, 14, 4)) : 0;
    if (infoSize < 40 || head.size() < kFileHeader + 20)
        return QString(); // the old OS/2 header: Qt's checks are all there is
    const qint64 pixelOffset = littleEndian(head, 10, 4);
    const qint64 width = qint32(littleEndian(head, 18, 4));
    const qint64 height = std::abs(qint64(qint32(littleEndian(head, 22, 4))));
    const qint64 bitsPerPixel = littleEndian(head, 28, 2);
    const quint32 compression = littleEndian(head, 30, 4);
    if ((compression == kBitFields || compression == kAlphaBitFields) && hasWideMask(head))
        return QStringLiteral("Die BMP-Datei hat Farbkanäle mit mehr als 8 Bit, die Pixwand "
                              "nicht lesen kann.");
    if (compression != kUncompressed && compression != kBitFields && compression != kAlphaBitFields)
        return QString(); // run-length coded: its length tells nothing
    // Beyond these the size check at opening refuses the picture anyway.
    if (width <= 0 || width > 65535 || height > 65535 || bitsPerPixel > 64)
        return QString();
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    if (pixelOffset + rowBytes * height > fileSize)
        return QStringLiteral("Die BMP-Datei ist unvollständig.");
    return QString();
}

} // namespace BmpStructure
