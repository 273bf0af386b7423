#include "imaging/Resampling.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PIXWAND_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr double kLobes = 3.0;

// The weights are fixed-point numbers with this many bits after the point, as in libvips and
// Pillow: an 8-bit sample times a weight, summed over a few hundred taps, stays within 32
// bits, and a weight of one still fits the 16 bits that AVX2 multiplies sixteen at a time.
constexpr int kPrecision = 14;
constexpr int kOne = 1 << kPrecision;

// The rows between the passes are 16-bit numbers with this many bits after the point, so that
// neither the filter's overshoot beyond 0 and 255 nor the fractions are lost between them;
// with the overshoot of Lanczos 3 they stay well within 16 bits.
constexpr int kRowBits = 6;
constexpr int kAcrossShift = kPrecision - kRowBits;
constexpr int kDownShift = kPrecision + kRowBits;

// The vector path across reads four pixels a step, so its taps are padded to a multiple of four.
constexpr int kGroup = 4;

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

int16_t rowSample(int sum)
{
    return int16_t(std::clamp((sum + (1 << (kAcrossShift - 1))) >> kAcrossShift, -32768, 32767));
}

uint8_t outputSample(int sum)
{
    return uint8_t(std::clamp((sum + (1 << (kDownShift - 1))) >> kDownShift, 0, 255));
}

// For every output index the first input index it reads and maxCount weights, which add up
// to exactly kOne, so that a flat picture stays flat to the last level; a downscale widens the
// kernel by its factor so that it stays a low-pass filter. Every index reads the same number
// of taps (zeros pad the short ones near the edges), so the loops have one trip count; with
// padTo the count is rounded up to a multiple of it where the input is long enough.
struct Taps
{
    std::vector<int> first;
    std::vector<int16_t> weights; // maxCount per output index
    int maxCount = 0;

    const int16_t *weightsOf(int out) const { return weights.data() + size_t(out) * maxCount; }
};

// The output spans span input pixels from start, which may fall between pixels (a square
// cut from a decode at an eighth of the picture): inSize is the whole pixels around it.
Taps makeTaps(int inSize, int outSize, int padTo, double start, double span)
{
    const double scale = span / outSize;
    const double widen = std::max(1.0, scale);
    const double support = kLobes * widen;
    Taps taps;
    taps.maxCount = std::min(inSize, int(std::ceil(support)) * 2 + 1);
    const int padded = (taps.maxCount + padTo - 1) / padTo * padTo;
    if (padded <= inSize)
        taps.maxCount = padded;
    taps.first.resize(outSize);
    taps.weights.assign(size_t(outSize) * taps.maxCount, 0);
    std::vector<double> weights(taps.maxCount);
    for (int out = 0; out < outSize; ++out) {
        const double centre = start + (out + 0.5) * scale - 0.5;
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
        int16_t *target = taps.weights.data() + size_t(out) * taps.maxCount + (left - first);
        int total = 0;
        int largest = 0;
        for (int t = 0; t < count; ++t) {
            const double weight = sum != 0.0 ? weights[t] / sum : (t == 0 ? 1.0 : 0.0);
            target[t] = int16_t(std::lround(weight * kOne));
            total += target[t];
            if (target[t] > target[largest])
                largest = t;
        }
        // The rounding error goes to the largest weight, where it matters least.
        target[largest] = int16_t(target[largest] + kOne - total);
        taps.first[out] = first;
    }
    return taps;
}

template<int Channels>
void filterRow(const uint8_t *in, const Taps &taps, int16_t *out)
{
    const int outWidth = int(taps.first.size());
    for (int x = 0; x < outWidth; ++x) {
        const uint8_t *from = in + size_t(taps.first[x]) * Channels;
        const int16_t *weights = taps.weightsOf(x);
        int sums[Channels];
        std::fill_n(sums, Channels, 0);
        for (int t = 0; t < taps.maxCount; ++t)
            for (int c = 0; c < Channels; ++c)
                sums[c] += weights[t] * from[t * Channels + c];
        for (int c = 0; c < Channels; ++c)
            out[size_t(x) * Channels + c] = rowSample(sums[c]);
    }
}

void sumRows(const int16_t *const *rows, const int16_t *weights, int count, int from, int length,
             uint8_t *out)
{
    for (int i = from; i < length; ++i) {
        int sum = 0;
        for (int t = 0; t < count; ++t)
            sum += weights[t] * rows[t][i];
        out[i] = outputSample(sum);
    }
}

#ifdef PIXWAND_AVX2

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The weights of the pass across laid out for filterRowsAvx2: per pair of taps one weight
// pair repeated once per channel.
std::vector<int16_t> spreadWeights(const Taps &taps)
{
    const int outWidth = int(taps.first.size());
    std::vector<int16_t> spread(size_t(outWidth) * taps.maxCount * 4);
    int16_t *to = spread.data();
    for (int x = 0; x < outWidth; ++x) {
        const int16_t *weights = taps.weightsOf(x);
        for (int pair = 0; pair < taps.maxCount; pair += 2) {
            for (int c = 0; c < 4; ++c) {
                *to++ = weights[pair];
                *to++ = weights[pair + 1];
            }
        }
    }
    return spread;
}

// Two rows at once, one in each half of the register, four pixels of four channels a step: a
// shuffle places the channel values of two neighbouring pixels side by side as 16-bit
// numbers, and one multiply-add weighs sixteen samples. The rows share the weights and the
// final packing, and taps are padded to four, not eight.
__attribute__((target("avx2"))) void filterRowsAvx2(const uint8_t *in, const uint8_t *in2,
                                                    const Taps &taps, const int16_t *spread,
                                                    int16_t *out, int16_t *out2)
{
    const __m256i pairsLow
            = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1,
                               1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i pairsHigh
            = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1,
                               12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i half = _mm256_set1_epi32(1 << (kAcrossShift - 1));
    const int outWidth = int(taps.first.size());
    const int steps = taps.maxCount / kGroup;
    const auto *weights = reinterpret_cast<const __m128i *>(spread);
    for (int x = 0; x < outWidth; ++x) {
        const size_t first = size_t(taps.first[x]) * 4;
        const auto *from = reinterpret_cast<const __m128i *>(in + first);
        const auto *from2 = reinterpret_cast<const __m128i *>(in2 + first);
        __m256i sum = half;
        for (int g = 0; g < steps; ++g, weights += 2) {
            const __m256i pixels
                    = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(from + g)),
                                              _mm_loadu_si128(from2 + g), 1);
            const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(weights));
            const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(weights + 1));
            sum = _mm256_add_epi32(sum,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, pairsLow), low));
            sum = _mm256_add_epi32(sum,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, pairsHigh), high));
        }
        const __m256i pixel = _mm256_srai_epi32(sum, kAcrossShift);
        const __m256i packed = _mm256_packs_epi32(pixel, pixel);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size_t(x) * 4),
                         _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out2 + size_t(x) * 4),
                         _mm256_extracti128_si256(packed, 1));
    }
}

// Thirty-two samples a step, two rows a multiply-add: the samples of the two rows are
// interleaved into pairs, so each product pair is one row's sample times its weight.
__attribute__((target("avx2"))) int sumRowsAvx2(const int16_t *const *rows, const int16_t *weights,
                                                int count, int length, uint8_t *out)
{
    int32_t pairs[256];
    const int pairCount = (count + 1) / 2;
    if (pairCount > 256)
        return 0;
    for (int p = 0; p < pairCount; ++p) {
        const int t = 2 * p;
        const uint16_t second = t + 1 < count ? uint16_t(weights[t + 1]) : 0;
        pairs[p] = int32_t(uint32_t(uint16_t(weights[t])) | uint32_t(second) << 16);
    }
    const __m256i half = _mm256_set1_epi32(1 << (kDownShift - 1));
    int i = 0;
    for (; i + 32 <= length; i += 32) {
        __m256i sums[4] = {half, half, half, half};
        for (int p = 0; p < pairCount; ++p) {
            const int t = 2 * p;
            const __m256i weight = _mm256_set1_epi32(pairs[p]);
            for (int k = 0; k < 2; ++k) {
                const auto *a = reinterpret_cast<const __m256i *>(rows[t] + i + 16 * k);
                const __m256i first = _mm256_loadu_si256(a);
                const __m256i second = t + 1 < count
                        ? _mm256_loadu_si256(
                                reinterpret_cast<const __m256i *>(rows[t + 1] + i + 16 * k))
                        : _mm256_setzero_si256();
                sums[2 * k] = _mm256_add_epi32(
                        sums[2 * k],
                        _mm256_madd_epi16(_mm256_unpacklo_epi16(first, second), weight));
                sums[2 * k + 1] = _mm256_add_epi32(
                        sums[2 * k + 1],
                        _mm256_madd_epi16(_mm256_unpackhi_epi16(first, second), weight));
            }
        }
        for (__m256i &sum : sums)
            sum = _mm256_srai_epi32(sum, kDownShift);
        // The packs work within each half of the register; the last step puts the quarters
        // back in order.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(sums[0], sums[1]),
                                                  _mm256_packs_epi32(sums[2], sums[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i),
                            _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return i;
}

#endif

// Filters the rows across only when the pass down needs them, keeping just the window of the
// last few: a 16000-pixel-wide picture needs a few megabytes, not the gigabytes a whole
// intermediate picture would take.
// rowAt(y) gives input row y; it is asked in rising order, and a row stays valid while the
// next one is asked for (the vector path filters two at once).
template<int Channels, typename Rows>
void resampleChannels(Rows rowAt, QSize areaSize, const QRectF &span, uchar *outBits,
                      qsizetype outBytesPerLine, QSize size)
{
#ifdef PIXWAND_AVX2
    const bool vector = hasAvx2();
#else
    const bool vector = false;
#endif
    const Taps across = makeTaps(areaSize.width(), size.width(),
                                 vector && Channels == 4 ? kGroup : 1, span.x(), span.width());
    const Taps down = makeTaps(areaSize.height(), size.height(), 1, span.y(), span.height());
    const bool vectorAcross = vector && Channels == 4 && across.maxCount % kGroup == 0;
#ifdef PIXWAND_AVX2
    const std::vector<int16_t> spread
            = vectorAcross ? spreadWeights(across) : std::vector<int16_t>();
#endif
    const int rowLength = size.width() * Channels;
    const int window = down.maxCount;
    std::vector<int16_t> ring(size_t(rowLength) * window);
    std::vector<const int16_t *> rows(window);
    int nextRow = 0; // the next input row to filter across
    for (int y = 0; y < size.height(); ++y) {
        const int first = down.first[y];
        const int count = down.maxCount;
        for (nextRow = std::max(nextRow, first); nextRow < first + count; ++nextRow) {
            const uint8_t *in = rowAt(nextRow);
            int16_t *target = ring.data() + size_t(nextRow % window) * rowLength;
#ifdef PIXWAND_AVX2
            if (vectorAcross) {
                // A lone last row goes through as its own pair.
                const bool pair = nextRow + 1 < first + count;
                const int second = pair ? nextRow + 1 : nextRow;
                filterRowsAvx2(in, second == nextRow ? in : rowAt(second), across, spread.data(),
                               target, ring.data() + size_t(second % window) * rowLength);
                nextRow += pair ? 1 : 0;
                continue;
            }
#endif
            filterRow<Channels>(in, across, target);
        }
        for (int t = 0; t < count; ++t)
            rows[t] = ring.data() + size_t((first + t) % window) * rowLength;
        uint8_t *out = outBits + y * outBytesPerLine;
        int done = 0;
#ifdef PIXWAND_AVX2
        if (vector)
            done = sumRowsAvx2(rows.data(), down.weightsOf(y), count, rowLength, out);
#endif
        sumRows(rows.data(), down.weightsOf(y), count, done, rowLength, out);
    }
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
    return resampleLanczos(source, QRectF(area.intersected(source.rect())), size);
}

QImage resampleLanczos(const QImage &source, const QRectF &area, QSize size)
{
    const QRectF within = area.intersected(QRectF(source.rect()));
    const QRect part = within.toAlignedRect();
    if (source.isNull() || within.isEmpty() || part.isEmpty() || size.isEmpty())
        return QImage();
    const QRectF span(within.x() - part.x(), within.y() - part.y(), within.width(),
                      within.height());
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
    const qsizetype bytesPerLine = pixels.bytesPerLine();
    const auto rowAt = [&](int y) { return bits + y * bytesPerLine; };
    try {
        if (grey)
            resampleChannels<1>(rowAt, part.size(), span, scaled.bits(), scaled.bytesPerLine(),
                                size);
        else
            resampleChannels<4>(rowAt, part.size(), span, scaled.bits(), scaled.bytesPerLine(),
                                size);
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    if (format == QImage::Format_ARGB32_Premultiplied)
        clampToAlpha(&scaled);
    return scaled;
}

QImage resampleLanczos(RowReader &reader, QSize size)
{
    const QSize area = reader.size();
    if (area.isEmpty() || size.isEmpty())
        return QImage();
    QImage scaled(size,
                  reader.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (scaled.isNull())
        return QImage();
    struct Unreadable
    {
    };
    const auto rowAt = [&](int y) {
        const uint8_t *row = reader.row(y);
        if (!row)
            throw Unreadable();
        return row;
    };
    try {
        resampleChannels<4>(rowAt, area, QRectF(QPointF(0, 0), QSizeF(area)), scaled.bits(),
                            scaled.bytesPerLine(), size);
    } catch (const std::bad_alloc &) {
        return QImage();
    } catch (const Unreadable &) {
        return QImage();
    }
    if (reader.hasAlpha())
        clampToAlpha(&scaled);
    return scaled;
}
