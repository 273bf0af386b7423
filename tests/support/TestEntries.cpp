/*
 * Fills a picture list from file paths.
 */
#include "TestEntries.h"

#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

namespace TestEntries {

bool load(PictureList &list, const QStringList &paths)
{
    bool allRead = true;
    for (const QString &path : paths) {
        auto *entry = new PictureEntry;
        // The load stands left of &&, so it still runs after an earlier file has failed.
        allRead = entry->loadFromFile(path) && allRead;
        list.append(entry);
    }
    return allRead;
}

} // namespace TestEntries
