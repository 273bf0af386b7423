#include "imaging/JpegStructure.h"

#include <cstring>

namespace JpegStructure {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

bool isRestartOrStandalone(unsigned char code)
{
    return (code >= 0xD0 && code <= 0xD7) || code == 0x01;
}

// Entropy-coded data ends at the first 0xFF that is neither stuffed (0xFF 0x00), a restart
// marker nor fill; returns its position or size when the data runs out first.
qsizetype endOfEntropyData(const unsigned char *p, qsizetype pos, qsizetype size)
{
    while (pos + 1 < size) {
        const void *hit = std::memchr(p + pos, kMarker, size_t(size - pos - 1));
        if (!hit)
            return size;
        pos = static_cast<const unsigned char *>(hit) - p;
        const unsigned char next = p[pos + 1];
        if (next != 0x00 && next != kMarker && !(next >= 0xD0 && next <= 0xD7))
            return pos;
        pos += (next == kMarker) ? 1 : 2;
    }
    return size;
}

} // namespace

bool isComplete(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    if (size < 4 || p[0] != kMarker || p[1] != kStartOfImage)
        return false;
    qsizetype pos = 2;
    while (pos < size) {
        if (p[pos] != kMarker) { // stray bytes: libjpeg skips them to the next marker
            ++pos;
            continue;
        }
        while (pos < size && p[pos] == kMarker)
            ++pos;
        if (pos >= size)
            return false;
        const unsigned char code = p[pos++];
        if (code == kEndOfImage)
            return true;
        if (isRestartOrStandalone(code))
            continue;
        if (pos + 2 > size)
            return false;
        const qsizetype length = (qsizetype(p[pos]) << 8) | p[pos + 1];
        if (length < 2 || pos + length > size)
            return false;
        pos += length;
        if (code == kStartOfScan) {
            pos = endOfEntropyData(p, pos, size);
            if (pos >= size)
                return false;
        }
    }
    return false;
}

} // namespace JpegStructure
