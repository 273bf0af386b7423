#pragma once

#include <QStringList>

class PictureList;

// Lists of pictures for tests, read from files as the reading reads them.
namespace TestEntries {

// Reads each file into a new entry at the end of list, in the order of paths. A file that
// is no readable picture still gives its entry, one that failed to load, as the window keeps
// it. True when every file was read as a picture.
bool load(PictureList &list, const QStringList &paths);

} // namespace TestEntries
