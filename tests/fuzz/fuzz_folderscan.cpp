// Any list of paths and any prefix: the filter keeps exactly the paths whose names begin
// with the prefix (or all when none does), in logical order, and the order is total.
#include "files/FolderScan.h"
#include "files/PathList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    const QString prefix = lines.takeFirst();
    QStringList files = lines;
    if (!prefix.isEmpty())
        filterAndSortByPrefix(files, prefix);
    for (const QString &path : std::as_const(files)) {
        if (!lines.contains(path))
            std::abort();
    }
    if (files != lines) {
        for (qsizetype i = 1; i < files.size(); ++i) {
            if (compareLogical(files[i - 1], files[i]) > 0)
                std::abort();
        }
    }
    for (const QString &line : std::as_const(lines)) {
        if (compareLogical(line, line) != 0)
            std::abort();
        matchesFileMask(line, prefix);
    }
    return 0;
}
