#include "imaging/GifStructure.h"

namespace GifStructure {

namespace {

constexpr char kExtension = 0x21;
constexpr char kImage = 0x2C;
constexpr char kTrailer = 0x3B;
constexpr qsizetype kScreenEnd = 13; // signature, version and logical screen descriptor
constexpr qsizetype kImageDescriptorBytes = 9;

// A colour table follows its descriptor when the flags' top bit is set; the low three bits
// give its size.
qsizetype colourTableBytes(char flags)
{
    return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0;
}

// Steps over sub-blocks from pos up to and including their terminating empty block;
// returns the position after it, or -1 when the data runs out first.
qsizetype afterSubBlocks(const QByteArray &data, qsizetype pos)
{
    while (pos < data.size()) {
        const qsizetype length = quint8(data.at(pos));
        ++pos;
        if (length == 0)
            return pos;
        pos += length;
    }
    return -1;
}

// The position after the frame whose image descriptor starts at pos, or -1.
qsizetype afterImage(const QByteArray &data, qsizetype pos)
{
    pos += 1 + kImageDescriptorBytes;
    if (pos > data.size())
        return -1;
    pos += colourTableBytes(data.at(pos - 1));
    pos += 1; // the LZW minimum code size
    return pos <= data.size() ? afterSubBlocks(data, pos) : -1;
}

QString incomplete()
{
    return QStringLiteral("Die Datei ist beschädigt: die GIF-Datei ist unvollständig.");
}

} // namespace

QString problem(const QByteArray &data)
{
    if (data.size() < kScreenEnd || !data.startsWith("GIF8"))
        return incomplete();
    qsizetype pos = kScreenEnd + colourTableBytes(data.at(10));
    while (pos >= 0 && pos < data.size()) {
        const char block = data.at(pos);
        if (block == kTrailer)
            return QString();
        if (block == kImage)
            pos = afterImage(data, pos);
        else if (block == kExtension)
            pos = pos + 2 <= data.size() ? afterSubBlocks(data, pos + 2) : -1;
        else
            return QStringLiteral("Die Datei ist beschädigt: die GIF-Datei enthält einen "
                                  "unbekannten Block.");
    }
    return incomplete();
}

} // namespace GifStructure
