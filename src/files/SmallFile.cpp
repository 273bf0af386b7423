/*
 * Reads a regular file whole into memory, or returns a Problem with a German reason. The path is
 * opened once, and type, size, content and identity all come from that one descriptor, so they
 * describe the same file even if the name is replaced meanwhile. A failed open returns at once;
 * every later outcome passes the single close first.
 */
#include "files/SmallFile.h"

#include "files/ErrorText.h"
#include "files/RawPath.h"
#include "files/ReadChunks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonOf(int error, qint64 maxBytes)
{
    switch (error) {
    case SmallFile::kNotARegularFile:
        return QStringLiteral("keine gewöhnliche Datei, sondern ein Verzeichnis, eine Pipe oder "
                              "ein Gerät");
    case ELOOP:
        return QStringLiteral("ein Verweis (symbolischer Link), dem nicht gefolgt wird");
    case EFBIG:
        // The shift counts whole units of 1048576 bytes, rounded down: a limit of 5242880 reads as
        // 5 MB.
        return QStringLiteral("größer als %1 MB").arg(maxBytes >> 20);
    default:
        return errorText(error);
    }
}

// Reads fd to its end, stopping with EFBIG as soon as more than maxBytes came: the size that
// fstat gave may have grown since.
int readCapped(int fd, qint64 maxBytes, QByteArray *bytes)
{
    const bool whole = readChunks(fd, [&](const char *data, size_t size) {
        // Tested before appending, so bytes stays within the limit: with maxBytes 10 and 8 bytes
        // held, a chunk of 2 is taken and one of 3 is refused.
        if (bytes->size() + qint64(size) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        bytes->append(data, qsizetype(size));
        return true;
    });
    return whole ? 0 : errno;
}

} // namespace

Outcome<SmallFile> SmallFile::read(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(encodePath(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        // Saved first, since building the reason may change errno.
        const int error = errno;
        return Problem::because(reasonOf(error, maxBytes), path, error);
    }
    SmallFile file;
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = kNotARegularFile;
    else if (info.st_size > maxBytes)
        error = EFBIG;
    else
        error = readCapped(fd, maxBytes, &file.bytes);
    ::close(fd);
    if (error != 0)
        return Problem::because(reasonOf(error, maxBytes), path, error);
    file.identity = FileIdentity::of(info);
    return file;
}
