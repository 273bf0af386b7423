#include "imaging/PngRows.h"

#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

// libpng reports through these; an error returns to the setjmp of the call that failed,
// which crosses only libpng's own frames. Its error pointer is the reader's flag for memory
// that ran out ("Out of memory", "Insufficient memory").
[[noreturn]] void jumpBack(png_structp png, png_const_charp message)
{
    if (message && ::strcasestr(message, "memory"))
        *static_cast<bool *>(png_get_error_ptr(png)) = true;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

// A gamma of 1/2.2 is what sRGB approximates; Qt keeps such a picture as sRGB too.
bool isSRgbLikeGamma(double gamma)
{
    return std::abs(gamma - 1.0 / 2.2) < 0.001;
}

} // namespace

PngRows::PngRows(const QByteArray &bytes)
    : m_bytes(bytes)
{ }

PngRows::~PngRows()
{
    png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

bool PngRows::canRead(const QByteArray &head)
{
    return open(head) != nullptr;
}

std::unique_ptr<PngRows> PngRows::open(const QByteArray &bytes)
{
    std::unique_ptr<PngRows> reader(new PngRows(bytes));
    reader->m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader->m_outOfMemory, jumpBack,
                                           ignoreWarning);
    if (!reader->m_png)
        return nullptr;
    reader->m_info = png_create_info_struct(reader->m_png);
    if (!reader->m_info || !reader->readHeader())
        return nullptr;
    return reader;
}

void PngRows::readBytes(png_structp png, unsigned char *data, size_t length)
{
    auto *reader = static_cast<PngRows *>(png_get_io_ptr(png));
    if (qsizetype(length) > reader->m_bytes.size() - reader->m_offset)
        png_error(png, "cut short");
    std::memcpy(data, reader->m_bytes.constData() + reader->m_offset, length);
    reader->m_offset += qsizetype(length);
}

// Reads the chunks before the pixels and asks libpng for four bytes a pixel in QImage's order.
bool PngRows::readHeader()
{
    png_structp png = m_png;
    png_infop info = m_info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, this, readBytes);
    png_read_info(png, info);
    m_interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    double gamma = 0;
    const bool ownColours = png_get_valid(png, info, PNG_INFO_iCCP | PNG_INFO_sRGB);
    if (!ownColours
        && (png_get_valid(png, info, PNG_INFO_cHRM)
            || (png_get_gAMA(png, info, &gamma) && !isSRgbLikeGamma(gamma))))
        return false;
    const int colourType = png_get_color_type(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS);
    m_hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || transparent;
    png_set_scale_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparent)
        png_set_tRNS_to_alpha(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!m_hasAlpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    if (m_hasAlpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    if (m_interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 0x7fffffff / 4 || height > 0x7fffffff
        || png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;
    m_size = QSize(int(width), int(height));
    return true;
}

bool PngRows::readNextRow(uint8_t *target)
{
    png_structp png = m_png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, target, nullptr);
    return true;
}

// Of an interlaced PNG, the first six passes fill only the even rows, and the seventh gives
// every odd row whole, in order: with the even rows held, the picture is read in order from
// there, holding half of it rather than all (libpng's own reading of an interlaced picture).
bool PngRows::readEvenRows()
{
    png_structp png = m_png;
    const size_t rowBytes = size_t(m_size.width()) * 4;
    const int height = m_size.height();
    if (!m_evenRows.hold(rowBytes, size_t((height + 1) / 2))) {
        m_outOfMemory = true;
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
        return false;
    constexpr int kPassesOfEvenRows = 6;
    for (int pass = 0; pass < kPassesOfEvenRows; ++pass) {
        for (int y = 0; y < height; ++y) {
            // libpng writes the pixels of this pass into the row and leaves the rows
            // outside the pass as they are; the odd rows are never part of these passes.
            uint8_t *target = y % 2 == 0 ? m_evenRows.row(size_t(y / 2)) : m_rows.data();
            png_read_row(png, target, nullptr);
        }
    }
    return true;
}

uint8_t *PngRows::heldRow(int y)
{
    if (m_interlaced && y % 2 == 0)
        return m_evenRows.row(size_t(y / 2));
    return m_rows.data() + size_t(y % 2) * size_t(m_size.width()) * 4;
}

const uint8_t *PngRows::row(int y)
{
    if (m_failed || y < m_next - 2 || y >= m_size.height())
        return nullptr;
    const size_t rowBytes = size_t(m_size.width()) * 4;
    if (m_rows.empty()) {
        m_rows.assign(rowBytes * 2, 0); // only here: a reader may only be asked about its head
        if (m_interlaced && !readEvenRows()) {
            m_failed = true;
            return nullptr;
        }
    }
    while (m_next <= y) {
        // In the last pass of an interlaced PNG libpng passes over the even rows.
        uint8_t *target = heldRow(m_next);
        if (!readNextRow(m_interlaced && m_next % 2 == 0 ? m_rows.data() : target)) {
            m_failed = true;
            return nullptr;
        }
        if (m_hasAlpha)
            premultiply(target);
        ++m_next;
    }
    // Rows before the last two are never asked again: the even ones among them go back, so
    // that the scaled picture, written row by row, grows into the memory they free.
    if (m_interlaced && m_next >= 2)
        m_evenRows.releaseBefore(size_t((m_next - 1) / 2));
    return heldRow(y);
}

void PngRows::premultiply(uint8_t *row) const
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr int kAlpha = 3, kFirstColour = 0;
#else
    constexpr int kAlpha = 0, kFirstColour = 1;
#endif
    for (int x = 0; x < m_size.width(); ++x) {
        uint8_t *pixel = row + size_t(x) * 4;
        const unsigned alpha = pixel[kAlpha];
        for (int c = kFirstColour; c < kFirstColour + 3; ++c)
            pixel[c] = uint8_t((pixel[c] * alpha + 127) / 255);
    }
}
