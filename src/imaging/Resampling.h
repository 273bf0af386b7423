#pragma once

#include "imaging/RowReader.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

// Scales the part area of source to exactly size with a separable Lanczos-3 filter, the
// filter ImageMagick and libvips use for their sharpest downscaling. Qt's smooth scaling is
// an area average, which costs the outputs 0.5 to 2 dB of detail against a Lanczos reference.
//
// Taps that would fall outside area are left out and the rest renormalised, so the edges
// neither darken nor take colour from beyond a crop. A picture with alpha is filtered
// premultiplied; a grey one stays grey (one channel). The result keeps source's colour
// space. Null for an empty area or size or when memory runs out. Safe from any thread: it
// holds no state and allocates only a few rows besides the result.
QImage resampleLanczos(const QImage &source, const QRect &area, QSize size);
// The same for an area whose edges may fall between pixels: the filter is centred where the
// area maps, not on the nearest whole pixel (a square of a picture decoded at an eighth).
QImage resampleLanczos(const QImage &source, const QRectF &area, QSize size);

// The same for a picture read row by row, never held whole: the whole of reader's picture to
// exactly size. Null when a row cannot be read or memory runs out.
QImage resampleLanczos(RowReader &reader, QSize size);
