#include "files/PictureKey.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

PictureKey PictureKey::of(const QString &folder, const QString &path)
{
    // The link itself, as the reading lists it: a link turned elsewhere is another picture.
    const QFileInfo info(path);
    PictureKey key;
    key.path = QDir(folder).relativeFilePath(path);
    key.size = info.exists() ? info.size() : -1;
    key.modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    return key;
}
