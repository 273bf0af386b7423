#include "CAtomicFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

bool writeAll(int fd, const char *data, qint64 size, int *error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = errnoOr(EIO);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool open(QSaveFile &file, int *error)
{
    errno = 0;
    // Without a temporary file nothing would protect the old content.
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    *error = errnoOr(EACCES);
    return false;
}

CAtomicFile::Result commit(QSaveFile &file, bool written, int error, CAtomicFile::Sync sync)
{
    if (written && sync == CAtomicFile::Sync::ToDisk && ::fsync(file.handle()) != 0) {
        error = errnoOr(EIO);
        written = false;
    }
    if (!written) {
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return {false, error};
    }
    errno = 0;
    if (!file.commit())
        return {false, errnoOr(EIO)};
    return {true, 0};
}

} // namespace

CAtomicFile::Result CAtomicFile::Write(const QString &path, const QByteArray &bytes, Sync sync)
{
    QSaveFile file(path);
    int error = 0;
    if (!open(file, &error))
        return {false, error};
    const bool written = writeAll(file.handle(), bytes.constData(), bytes.size(), &error);
    return commit(file, written, error, sync);
}

CAtomicFile::Result CAtomicFile::Copy(const QString &source, const QString &target, Sync sync)
{
    QFile input(source);
    errno = 0;
    if (!input.open(QIODevice::ReadOnly))
        return {false, errnoOr(ENOENT)};
    QSaveFile file(target);
    int error = 0;
    if (!open(file, &error))
        return {false, error};
    bool ok = true;
    while (ok && !input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunk);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            error = EIO;
            ok = false;
        } else {
            ok = writeAll(file.handle(), chunk.constData(), chunk.size(), &error);
        }
    }
    return commit(file, ok, error, sync);
}
