#pragma once

#include "imaging/HeldRows.h"
#include "imaging/RowReader.h"

#include <QByteArray>

#include <memory>
#include <vector>

struct png_struct_def;
struct png_info_def;

// A PNG read row by row with libpng, for scaling without holding the picture: Qt's reader
// gives only the whole picture, four bytes a pixel, a gigabyte for the largest we take.
// Every kind of PNG comes as four bytes a pixel (palette, grey, 16 bits and transparency
// expanded; alpha premultiplied). An interlaced PNG holds its even rows while it is read (half
// the picture; see readEvenRows), and gives each back once the reading has passed it. One
// whose colours only a gamma or chromaticities tell is not opened (Qt's reader turns those
// into a colour space).
class PngRows : public RowReader
{
public:
    // The reader over bytes, which must outlive it; null when it cannot read them by rows.
    static std::unique_ptr<PngRows> open(const QByteArray &bytes);
    ~PngRows() override;

    QSize size() const override { return m_size; }
    bool hasAlpha() const override { return m_hasAlpha; }
    const uint8_t *row(int y) override;

    // Whether the PNG that starts with head can be read by rows: its chunks before the pixels
    // are all in head, and they allow it. Decided when the file is opened, so that a run
    // counts what the decode of the picture will really hold.
    static bool canRead(const QByteArray &head);

    // Whether a row failed because memory ran out rather than because the file is damaged.
    bool ranOutOfMemory() const { return m_outOfMemory; }

private:
    explicit PngRows(const QByteArray &bytes);
    bool readHeader();
    bool readNextRow(uint8_t *target);
    bool readEvenRows();
    uint8_t *heldRow(int y); // where row y is kept once read
    void premultiply(uint8_t *row) const;
    static void readBytes(png_struct_def *png, unsigned char *data, size_t length);

    const QByteArray &m_bytes;
    qsizetype m_offset = 0;
    png_struct_def *m_png = nullptr;
    png_info_def *m_info = nullptr;
    QSize m_size;
    bool m_hasAlpha = false;
    std::vector<uint8_t> m_rows; // the last two rows read (of an interlaced PNG: odd rows)
    HeldRows m_evenRows; // of an interlaced PNG: every even row, read ahead
    bool m_interlaced = false;
    int m_next = 0; // the row libpng gives next
    bool m_failed = false;
    bool m_outOfMemory = false; // libpng's error pointer
};
