#include "Trash.h"

#include "files/ErrorText.h"
#include "files/RawPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic_bool s_forceUnavailable = false;

bool statPath(const QString &path, struct stat *status)
{
    return ::stat(encodePath(path).constData(), status) == 0;
}

bool isWritableFolder(const QString &path)
{
    struct stat status;
    return statPath(path, &status) && S_ISDIR(status.st_mode)
            && ::access(encodePath(path).constData(), W_OK | X_OK) == 0;
}

// The trash folders in the order Qt tries them for a file of folder (see
// QFileSystemEngine::moveFileToTrash): the top directory's only off the home's file system.
QStringList candidatesFor(const QString &folder)
{
    QStringList candidates;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage != QStorageInfo(QDir::home())) {
        const QString root
                = storage.rootPath() == QLatin1String("/") ? QString() : storage.rootPath();
        const QString uid = QString::number(::getuid());
        struct stat shared;
        // An administrator's shared trash counts only as the freedesktop trash rules allow it: a
        // real folder with the sticky bit, never a link.
        if (::lstat(encodePath(root + QLatin1String("/.Trash")).constData(), &shared) == 0
            && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
            candidates << root + QLatin1String("/.Trash/") + uid;
        candidates << root + QLatin1String("/.Trash-") + uid;
    }
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt makes only the Trash folder itself; the data folder it lives in the XDG rules let us
    // make, as any program writing there would.
    if (!dataHome.isEmpty() && QDir().mkpath(dataHome))
        candidates << dataHome + QLatin1String("/Trash");
    return candidates;
}

} // namespace

QString Trash::folderFor(const QString &folder)
{
    struct stat target;
    if (s_forceUnavailable || !statPath(folder, &target))
        return QString();
    for (const QString &candidate : candidatesFor(folder)) {
        struct stat status;
        // Qt takes the first candidate that is a folder or can be made; so does this.
        QString checked = candidate;
        if (!statPath(candidate, &status)) {
            checked = QFileInfo(candidate).absolutePath();
            if (!isWritableFolder(checked))
                continue;
        } else if (!S_ISDIR(status.st_mode)) {
            continue;
        }
        struct stat device;
        const bool usable = isWritableFolder(checked) && statPath(checked, &device)
                && device.st_dev == target.st_dev;
        return usable ? candidate : QString();
    }
    return QString();
}

Outcome<void> Trash::moveToTrash(const QString &path)
{
    QFile file(path);
    errno = 0;
    if (file.moveToTrash())
        return {};
    // Qt keeps the errno of the failed step; its own text is English.
    const int error = errno;
    if (error != 0)
        return Problem::fromErrno(error, path);
    return Problem::because(errorText(file), path);
}

void Trash::forceUnavailable(bool force)
{
    s_forceUnavailable = force;
}
