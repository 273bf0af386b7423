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

using Pixel4 = float __attribute__((vector_size(16)));
using Pixel8 = float __attribute__((vector_size(32))); // two pixels, one AVX register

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
// the loops have one trip count and several outputs can be summed side by side.
struct Taps
{
    std::vector<int> first;
    std::vector<float> weights; // maxCount per output index
    int maxCount = 0;
    // The weights again for two neighbouring outputs side by side, each repeated for the four
    // channels of a pixel: one vector then sums a tap of two outputs, and loading weights
    // costs less than spreading them over a vector at every tap.
    // Plain floats, eight to a tap: a vector type as the element would lose its alignment in
    // the allocator, so they are loaded unaligned.
    std::vector<float> pairs;

    const float *weightsOf(int out) const { return weights.data() + size_t(out) * maxCount; }
    // For an even out: the weights of out and out + 1.
    const float *pairOf(int out) const { return pairs.data() + size_t(out / 2) * maxCount * 8; }
};

Taps makeTaps(int inSize, int outSize, bool spread)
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
    if (spread) {
        taps.pairs.resize(size_t(outSize / 2) * taps.maxCount * 8);
        for (int out = 0; out + 1 < outSize; out += 2) {
            for (int t = 0; t < taps.maxCount; ++t) {
                float *pair = taps.pairs.data() + (size_t(out / 2) * taps.maxCount + t) * 8;
                std::fill(pair, pair + 4, taps.weightsOf(out)[t]);
                std::fill(pair + 4, pair + 8, taps.weightsOf(out + 1)[t]);
            }
        }
    }
    return taps;
}

// Sums four outputs side by side, two to a vector: one sum alone waits on its previous
// addition at every tap, two keep the vector unit busy.
PIXWAND_VECTOR_CLONES void filterRow4(const float *wide, const Taps &taps, float *out)
{
    const int outWidth = int(taps.first.size());
    const int count = taps.maxCount;
    int x = 0;
    for (; x + 4 <= outWidth; x += 4) {
        const auto *pixels = reinterpret_cast<const Pixel4 *>(wide);
        const Pixel4 *a = pixels + taps.first[x];
        const Pixel4 *b = pixels + taps.first[x + 1];
        const Pixel4 *c = pixels + taps.first[x + 2];
        const Pixel4 *d = pixels + taps.first[x + 3];
        const float *wab = taps.pairOf(x);
        const float *wcd = taps.pairOf(x + 2);
        Pixel8 sab {}, scd {};
        for (int t = 0; t < count; ++t) {
            // Two pixels of input, one of each output's window, in one vector.
            const Pixel8 ab = __builtin_shufflevector(a[t], b[t], 0, 1, 2, 3, 4, 5, 6, 7);
            const Pixel8 cd = __builtin_shufflevector(c[t], d[t], 0, 1, 2, 3, 4, 5, 6, 7);
            Pixel8 weightAb, weightCd;
            std::memcpy(&weightAb, wab + 8 * t, sizeof(Pixel8));
            std::memcpy(&weightCd, wcd + 8 * t, sizeof(Pixel8));
            sab += ab * weightAb;
            scd += cd * weightCd;
        }
        std::memcpy(out + size_t(x) * 4, &sab, sizeof(sab));
        std::memcpy(out + size_t(x + 2) * 4, &scd, sizeof(scd));
    }
    for (; x < outWidth; ++x) {
        const auto *from = reinterpret_cast<const Pixel4 *>(wide) + taps.first[x];
        const float *weights = taps.weightsOf(x);
        Pixel4 sum {};
        for (int t = 0; t < count; ++t)
            sum += from[t] * weights[t];
        std::memcpy(out + size_t(x) * 4, &sum, sizeof(sum));
    }
}

PIXWAND_VECTOR_CLONES void filterRow1(const float *wide, const Taps &taps, float *out)
{
    const int outWidth = int(taps.first.size());
    const int count = taps.maxCount;
    for (int x = 0; x < outWidth; ++x) {
        const float *from = wide + taps.first[x];
        const float *weights = taps.weightsOf(x);
        float sum = 0.0f;
        for (int t = 0; t < count; ++t)
            sum += from[t] * weights[t];
        out[x] = sum;
    }
}

PIXWAND_VECTOR_CLONES void widen(const uint8_t *in, int length, float *out)
{
    for (int i = 0; i < length; ++i)
        out[i] = float(in[i]);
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
    for (int i = 0; i < length; ++i) {
        const int value = int(in[i] + 0.5f);
        out[i] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
    }
}

// Filters the rows horizontally only when the vertical pass first needs them, keeping just
// the window of the last few: a 16000-pixel-wide picture needs a few megabytes, not the
// gigabytes a whole intermediate picture would take.
template<int Channels>
bool resampleChannels(const uint8_t *bits, qsizetype bytesPerLine, QSize areaSize, uchar *outBits,
                      qsizetype outBytesPerLine, QSize size)
{
    const Taps across = makeTaps(areaSize.width(), size.width(), Channels == 4);
    const Taps down = makeTaps(areaSize.height(), size.height(), false);
    const int rowLength = size.width() * Channels;
    const int window = down.maxCount;
    std::vector<float> wide(size_t(areaSize.width()) * Channels);
    std::vector<float> ring(size_t(rowLength) * window);
    std::vector<float> sum(rowLength);
    std::vector<const float *> rows(window);
    int nextRow = 0; // the next input row to filter across
    for (int y = 0; y < size.height(); ++y) {
        const int first = down.first[y];
        const int count = down.maxCount;
        for (nextRow = std::max(nextRow, first); nextRow < first + count; ++nextRow) {
            widen(bits + nextRow * bytesPerLine, areaSize.width() * Channels, wide.data());
            float *target = ring.data() + size_t(nextRow % window) * rowLength;
            if constexpr (Channels == 4)
                filterRow4(wide.data(), across, target);
            else
                filterRow1(wide.data(), across, target);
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
