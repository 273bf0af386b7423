#pragma once

#include <QString>
#include <QtGlobal>

#include <new>

// What a picture may cost before anything of it is read, and what a worker says when the
// memory runs out. A file is read whole before it is decoded, so a file bigger than the memory
// would take the run down with it; one picture's failure must stay that picture's.

// The largest picture file read at all, whatever the run's budget: a gigabyte holds the largest
// picture we decode (16383 x 16383 pixels) in any compressed format, and no camera writes more.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;

// "Die Datei ist zu groß (40,0 GB)." with the size in gigabytes, one decimal, German style.
QString fileTooLargeText(qint64 bytes);
// "Nicht genug Arbeitsspeicher für dieses Bild."
QString outOfMemoryText();

// Runs work and gives its result, or shortage()'s when an allocation failed inside it: the
// border where std::bad_alloc becomes a value, at every place a worker thread starts a
// picture. Nothing else is caught.
template<typename Work, typename Shortage>
auto unlessOutOfMemory(Work &&work, Shortage &&shortage) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return shortage();
    }
}
