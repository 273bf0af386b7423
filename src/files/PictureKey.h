#pragma once

#include "files/FileIdentity.h"

#include <QHashFunctions>
#include <QString>

// What tells a picture of a folder from another across readings: its path relative to the
// folder, its size and its modification time. A different file put under an old name counts
// as another picture.
struct PictureKey
{
    QString path; // relative to the folder, with '/'
    qint64 size = -1;
    qint64 modified = 0; // ms since the epoch

    // The key of the file at relativePath by the identity taken when it was opened for the
    // list, so that the key is of the very file the list holds. A file that opened as no
    // picture has no identity (the default one): it is known by its name alone.
    static PictureKey of(const QString &relativePath, const FileIdentity &identity);

    friend bool operator==(const PictureKey &a, const PictureKey &b)
    {
        return a.size == b.size && a.modified == b.modified && a.path == b.path;
    }
    friend size_t qHash(const PictureKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.path, key.size, key.modified);
    }
};
