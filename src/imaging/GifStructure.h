#pragma once

#include <QByteArray>
#include <QString>

namespace GifStructure {

// Why Qt's reader would pass off a GIF as whole when it is not, in German, or an empty text.
// Qt's reader shows a GIF cut short with the missing rows black (or transparent) and reports
// success, so the blocks are walked here: every extension and every frame's image data must
// run through its sub-blocks to their end, and the file must reach the trailer.
QString problem(const QByteArray &data);

} // namespace GifStructure
