#include "ProtectedFiles.h"

#include "files/CanonicalFolder.h"

#include <QFileInfo>

namespace {

// The folder entry itself: its real folder and its name, without following the entry. Both
// are resolved by their bytes, so that a name that is no UTF-8 never meets its lossy twin.
QString entryOf(const QString &path)
{
    const QFileInfo info(path);
    return canonicalFolder(info.absolutePath()) + u'/' + info.fileName();
}

} // namespace

ProtectedFiles::ProtectedFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        m_entries.insert(entryOf(path));
        // A source that is a link protects what it points at too.
        m_entries.insert(canonicalFolder(path));
    }
}

bool ProtectedFiles::contains(const QString &path) const
{
    if (m_entries.isEmpty() || path.isEmpty())
        return false;
    return m_entries.contains(entryOf(path)) || m_entries.contains(canonicalFolder(path));
}
