#include "imaging/Resampling.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The inner loops use neither Qt nor pointers of unknown aliasing, so that the compiler
// turns them into vector code; the hot ones are also built for AVX2 and chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXWAND_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PIXWAND_VECTOR_CLONES
#endif

constexpr double kLobes = 3.0;

using Pixel8 = float __attribute__((vector_size(32))); // one AVX register

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = M_PI * x;
    return std::sin(px) / px;
}

double lanczos(double x)
{
    return std::abs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0;
}

// For every output index the first input index it reads and maxCount weights, which add up
// to one; a downscale widens the kernel by its factor so that it stays a low-pass filter.
// Every index reads the same number of taps (zeros pad the short ones near the edges), so
// the loops have one trip count.
struct Taps
{
    std::vector<int> first;
    std::vector<float> weights; // maxCount per output index
    int maxCount = 0;

    const float *weightsOf(int out) const { return weights.data() + size_t(out) * maxCount; }
};

Taps makeTaps(int inSize, int outSize)
{
    const double scale = double(inSize) / outSize;
    const double widen = std::max(1.0, scale);
    const double support = kLobes * widen;
    Taps taps;
    taps.maxCount = std::min(inSize, int(std::ceil(support)) * 2 + 1);
    taps.first.resize(outSize);
    taps.weights.assign(size_t(outSize) * taps.maxCount, 0.0f);
    std::vector<double> weights(taps.maxCount);
    for (int out = 0; out < outSize; ++out) {
        const double centre = (out + 0.5) * scale - 0.5;
        int left = std::max(0, int(std::ceil(centre - support)));
        const int right = std::min(inSize - 1, int(std::floor(centre + support)));
        int count = std::max(1, right - left + 1);
        if (count > taps.maxCount) {
            left += (count - taps.maxCount) / 2;
            count = taps.maxCount;
        }
        left = std::min(left, inSize - count);
        double sum = 0.0;
        for (int t = 0; t < count; ++t) {
            weights[t] = lanczos((left + t - centre) / widen);
            sum += weights[t];
        }
        const int first = std::min(left, inSize - taps.maxCount);
        float *target = taps.weights.data() + size_t(out) * taps.maxCount + (left - first);
        for (int t = 0; t < count; ++t)
            target[t] = sum != 0.0 ? float(weights[t] / sum) : (t == 0 ? 1.0f : 0.0f);
        taps.first[out] = first;
    }
    return taps;
}

// The pass across works on a block of rows turned on its side: column x of kBlock / channels
// rows lies in kBlock consecutive floats. A tap then weighs a whole column with one factor in
// two plain vector multiplications, where pixels in a row would need their outputs gathered
// and the weights spread per tap; the pass takes two thirds of its former time.
constexpr int kBlock = 16;

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));

// The four bytes of a pixel from `at` on as four floats: spread over 32 bits with zeros first,
// since the compiler converts a byte vector one element at a time.
inline Floats4 widenPixel(Bytes16 pixels, int at)
{
    const Bytes16 zero {};
    Bytes16 spread;
    switch (at) {
    case 0:
        spread = __builtin_shufflevector(pixels, zero, 0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16,
                                         3, 16, 16, 16);
        break;
    case 1:
        spread = __builtin_shufflevector(pixels, zero, 4, 16, 16, 16, 5, 16, 16, 16, 6, 16, 16, 16,
                                         7, 16, 16, 16);
        break;
    case 2:
        spread = __builtin_shufflevector(pixels, zero, 8, 16, 16, 16, 9, 16, 16, 16, 10, 16, 16, 16,
                                         11, 16, 16, 16);
        break;
    default:
        spread = __builtin_shufflevector(pixels, zero, 12, 16, 16, 16, 13, 16, 16, 16, 14, 16, 16,
                                         16, 15, 16, 16, 16);
        break;
    }
    return __builtin_convertvector((Ints4)spread, Floats4); // a vector cast keeps the bits
}

// Columns of rows rows (rows <= kBlock / channels) of 8-bit samples into block, four pixels
// of a row at a time; the rows missing at the bottom of the picture stay as they were, nobody
// reads them.
template<int Channels>
PIXWAND_VECTOR_CLONES void widenBlock(const uint8_t *bits, qsizetype bytesPerLine, int width,
                                      int rows, float *block)
{
    for (int k = 0; k < rows; ++k) {
        const uint8_t *in = bits + k * bytesPerLine;
        float *out = block + k * Channels;
        int x = 0;
        if constexpr (Channels == 4) {
            for (; x + 4 <= width; x += 4) {
                Bytes16 pixels;
                std::memcpy(&pixels, in + x * 4, sizeof(pixels));
                for (int i = 0; i < 4; ++i) {
                    const Floats4 wide = widenPixel(pixels, i);
                    std::memcpy(out + size_t(x + i) * kBlock, &wide, sizeof(wide));
                }
            }
        }
        for (; x < width; ++x)
            for (int c = 0; c < Channels; ++c)
                out[size_t(x) * kBlock + c] = float(in[x * Channels + c]);
    }
}

// The sums of outputs [x, x + Outputs) of block, a column of kBlock floats each.
template<int Outputs>
inline void sumColumns(const float *block, const Taps &taps, int x, Pixel8 (&sums)[Outputs][2])
{
    const float *from[Outputs];
    const float *weights[Outputs];
    for (int o = 0; o < Outputs; ++o) {
        from[o] = block + size_t(taps.first[x + o]) * kBlock;
        weights[o] = taps.weightsOf(x + o);
        sums[o][0] = Pixel8 {};
        sums[o][1] = Pixel8 {};
    }
    for (int t = 0; t < taps.maxCount; ++t) {
        for (int o = 0; o < Outputs; ++o) {
            Pixel8 low, high;
            std::memcpy(&low, from[o] + t * kBlock, sizeof(low));
            std::memcpy(&high, from[o] + t * kBlock + 8, sizeof(high));
            sums[o][0] += low * weights[o][t];
            sums[o][1] += high * weights[o][t];
        }
    }
}

// Filters the columns of block across and hands row k of the result to rows[k], each of
// outWidth pixels; rows from count on are left out. Four outputs are summed side by side:
// one alone waits on its previous addition at every tap.
template<int Channels>
PIXWAND_VECTOR_CLONES void filterBlock(const float *block, const Taps &taps, float *const *rows,
                                       int count)
{
    const int outWidth = int(taps.first.size());
    auto hand = [&](int x, const Pixel8(&sums)[2]) {
        const auto *column = reinterpret_cast<const float *>(sums);
        for (int k = 0; k < count; ++k)
            std::memcpy(rows[k] + size_t(x) * Channels, column + k * Channels,
                        Channels * sizeof(float));
    };
    int x = 0;
    for (; x + 4 <= outWidth; x += 4) {
        Pixel8 sums[4][2];
        sumColumns<4>(block, taps, x, sums);
        for (int o = 0; o < 4; ++o)
            hand(x + o, sums[o]);
    }
    for (; x < outWidth; ++x) {
        Pixel8 sums[1][2];
        sumColumns<1>(block, taps, x, sums);
        hand(x, sums[0]);
    }
}

// Four rows a pass: the sum goes through memory a quarter as often.
PIXWAND_VECTOR_CLONES void sumRows(const float *const *rows, const float *weights, int count,
                                   int length, float *out)
{
    for (int i = 0; i < length; ++i)
        out[i] = rows[0][i] * weights[0];
    int t = 1;
    for (; t + 4 <= count; t += 4) {
        const float *a = rows[t];
        const float *b = rows[t + 1];
        const float *c = rows[t + 2];
        const float *d = rows[t + 3];
        const float wa = weights[t], wb = weights[t + 1], wc = weights[t + 2], wd = weights[t + 3];
        for (int i = 0; i < length; ++i)
            out[i] += (a[i] * wa + b[i] * wb) + (c[i] * wc + d[i] * wd);
    }
    for (; t < count; ++t) {
        const float *row = rows[t];
        const float weight = weights[t];
        for (int i = 0; i < length; ++i)
            out[i] += row[i] * weight;
    }
}

PIXWAND_VECTOR_CLONES void storeRow(const float *in, int length, uint8_t *out)
{
    // Clamped as floats, so that the loop stays in vectors down to the bytes.
    for (int i = 0; i < length; ++i)
        out[i] = uint8_t(int(std::clamp(in[i] + 0.5f, 0.0f, 255.0f)));
}

// Filters the rows across only when the pass down first needs them, a block at a time,
// keeping just the window of the last few: a 16000-pixel-wide picture needs a few megabytes,
// not the gigabytes a whole intermediate picture would take.
template<int Channels>
bool resampleChannels(const uint8_t *bits, qsizetype bytesPerLine, QSize areaSize, uchar *outBits,
                      qsizetype outBytesPerLine, QSize size)
{
    constexpr int blockRows = kBlock / Channels;
    const Taps across = makeTaps(areaSize.width(), size.width());
    const Taps down = makeTaps(areaSize.height(), size.height());
    const int rowLength = size.width() * Channels;
    // The rows of the window, and those of the last block filtered ahead of it.
    const int window = down.maxCount + blockRows;
    std::vector<float> block(size_t(areaSize.width()) * kBlock);
    std::vector<float> ring(size_t(rowLength) * window);
    std::vector<float> sum(rowLength);
    std::vector<const float *> rows(window);
    float *targets[blockRows];
    int nextRow = 0; // the next input row to filter across
    for (int y = 0; y < size.height(); ++y) {
        const int first = down.first[y];
        const int count = down.maxCount;
        for (nextRow = std::max(nextRow, first); nextRow < first + count; nextRow += blockRows) {
            const int blockCount = std::min(blockRows, areaSize.height() - nextRow);
            widenBlock<Channels>(bits + nextRow * bytesPerLine, bytesPerLine, areaSize.width(),
                                 blockCount, block.data());
            for (int k = 0; k < blockCount; ++k)
                targets[k] = ring.data() + size_t((nextRow + k) % window) * rowLength;
            filterBlock<Channels>(block.data(), across, targets, blockCount);
        }
        for (int t = 0; t < count; ++t)
            rows[t] = ring.data() + size_t((first + t) % window) * rowLength;
        sumRows(rows.data(), down.weightsOf(y), count, rowLength, sum.data());
        storeRow(sum.data(), rowLength, outBits + y * outBytesPerLine);
    }
    return true;
}

// The filter's ringing can lift a colour above its alpha near a transparent edge, which
// premultiplied pixels cannot hold.
void clampToAlpha(QImage *image)
{
    for (int y = 0; y < image->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(std::min(qRed(line[x]), alpha), std::min(qGreen(line[x]), alpha),
                            std::min(qBlue(line[x]), alpha), alpha);
        }
    }
}

} // namespace

QImage resampleLanczos(const QImage &source, const QRect &area, QSize size)
{
    const QRect part = area.intersected(source.rect());
    if (source.isNull() || part.isEmpty() || size.isEmpty())
        return QImage();
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const QImage::Format format = grey ? QImage::Format_Grayscale8
            : source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                       : QImage::Format_RGB32;
    // Only a picture in another layout is converted; the decodes mostly come as RGB32.
    const QImage pixels = source.format() == format ? source : source.convertToFormat(format);
    QImage scaled(size, format);
    if (pixels.isNull() || scaled.isNull())
        return QImage();
    scaled.setColorSpace(source.colorSpace());
    const int channels = grey ? 1 : 4;
    const uint8_t *bits
            = pixels.constBits() + part.y() * pixels.bytesPerLine() + part.x() * channels;
    try {
        if (grey)
            resampleChannels<1>(bits, pixels.bytesPerLine(), part.size(), scaled.bits(),
                                scaled.bytesPerLine(), size);
        else
            resampleChannels<4>(bits, pixels.bytesPerLine(), part.size(), scaled.bits(),
                                scaled.bytesPerLine(), size);
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    if (format == QImage::Format_ARGB32_Premultiplied)
        clampToAlpha(&scaled);
    return scaled;
}
