#pragma once

#include <QByteArray>
#include <QString>

namespace BmpStructure {

// How many leading bytes Problem needs: the file header, the info header up to its colour
// masks, and the masks that follow a short info header.
inline constexpr qsizetype kHeadBytes = 70;

// Why Qt's reader would pass off a BMP as whole when it is not, in German, or an empty text:
// a file shorter than its uncompressed pixels (Qt fills the missing rows with black and
// reports success), or colour masks wider than 8 bits (such as 11-11-10, which Qt reads as
// black). head holds the file's first kHeadBytes bytes (fewer when the file is shorter).
QString problem(const QByteArray &head, qint64 fileSize);

} // namespace BmpStructure
