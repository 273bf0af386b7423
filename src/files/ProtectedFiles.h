#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The source pictures of a run, which nothing of the run may delete or overwrite. A path
// names a protected file when its folder entry is a source picture, however the folder is
// written (links, "..", "./"), or when it resolves to the file a source link points at. Names
// are compared by their bytes.
// Immutable after construction, so every worker may ask at the same time.
class ProtectedFiles
{
public:
    ProtectedFiles() = default;
    explicit ProtectedFiles(const QStringList &paths);

    bool contains(const QString &path) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QSet<QString> m_entries;
};
