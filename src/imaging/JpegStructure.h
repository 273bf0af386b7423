#pragma once

#include <QByteArray>

namespace JpegStructure {

// True when the JPEG data runs from its start marker through every segment and every
// scan's entropy-coded data up to an end marker. Data after the end marker (a phone's
// appended video, padding) is allowed. libjpeg only warns about a file cut short and fills
// the missing part with grey, so this is how a truncated photo is told from a whole one.
bool isComplete(const QByteArray &data);

} // namespace JpegStructure
