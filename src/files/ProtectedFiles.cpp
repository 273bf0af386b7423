#include "ProtectedFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder entry itself: its real folder and its name, without following the entry.
QString entryOf(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/'
            + info.fileName();
}

} // namespace

ProtectedFiles::ProtectedFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        m_entries.insert(entryOf(path));
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty())
            m_entries.insert(target);
    }
}

bool ProtectedFiles::contains(const QString &path) const
{
    if (m_entries.isEmpty() || path.isEmpty())
        return false;
    if (m_entries.contains(entryOf(path)))
        return true;
    const QString target = QFileInfo(path).canonicalFilePath();
    return !target.isEmpty() && m_entries.contains(target);
}
