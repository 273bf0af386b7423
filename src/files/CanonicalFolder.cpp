#include "files/CanonicalFolder.h"

#include "files/RawPath.h"

#include <QDir>

#include <cstdlib>
#include <memory>

QString canonicalFolder(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    // realpath, not QFileInfo: Qt's own conversion would lose the bytes of a name that is no
    // UTF-8, and the folder could not be read again.
    const std::unique_ptr<char, decltype(&std::free)> real(
            ::realpath(encodePath(folder).constData(), nullptr), &std::free);
    if (real)
        return decodePath(QByteArray(real.get()));
    return QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder
                                                        : QDir::currentPath() + u'/' + folder);
}
