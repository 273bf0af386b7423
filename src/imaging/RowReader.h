#pragma once

#include <QSize>

#include <cstdint>

// A picture handed out one row at a time, for one too big to hold whole: rows are asked in
// rising order (a row may be skipped), and a row stays valid while the next one is asked for.
// Pixels are four bytes as in QImage::Format_RGB32, or Format_ARGB32_Premultiplied when the
// picture has alpha.
class RowReader
{
public:
    virtual ~RowReader() = default;

    virtual QSize size() const = 0;
    virtual bool hasAlpha() const = 0;
    // Row y, or null when it cannot be read (a damaged file): no later row is asked then.
    virtual const uint8_t *row(int y) = 0;
};
