#include "KnownFile.h"

#include "files/ErrorText.h"
#include "files/RawPath.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<KnownFile::OpenWatcher> openWatcher = nullptr;

// The open's failures that mean another thing stands where the file was.
bool isReplaced(int error)
{
    return error == ENOENT || error == ELOOP || error == ENOTDIR || error == ENXIO
            || error == KnownFile::kNotARegularFile;
}

QString notARegularFileText()
{
    return QStringLiteral("Keine gewöhnliche Datei, sondern ein Verzeichnis, eine Pipe oder ein "
                          "Gerät.");
}

Problem tooLong(const QString &path)
{
    return Problem::because(QStringLiteral("Der Pfad ist zu lang."), path, ENAMETOOLONG);
}

} // namespace

KnownFile::KnownFile(QString path, QString location, FileIdentity identity)
    : m_path(std::move(path))
    , m_location(std::move(location))
    , m_identity(identity)
{ }

Outcome<QString> KnownFile::locate(const QString &path)
{
    const QByteArray bytes = encodePath(path);
    struct stat info;
    errno = 0;
    if (::lstat(bytes.constData(), &info) != 0)
        return errno == ENAMETOOLONG ? tooLong(path) : Problem::fromErrno(errno, path);
    QString location = path;
    if (S_ISLNK(info.st_mode)) {
        char *resolved = ::realpath(bytes.constData(), nullptr);
        if (!resolved || ::stat(resolved, &info) != 0) {
            const bool isTooLong = errno == ENAMETOOLONG;
            std::free(resolved);
            if (isTooLong)
                return tooLong(path);
            return Problem::because(QStringLiteral("Die Verknüpfung zeigt auf nichts."), path,
                                    kBrokenLink);
        }
        location = decodePath(QByteArray(resolved));
        std::free(resolved);
    }
    if (!S_ISREG(info.st_mode))
        return Problem::because(notARegularFileText(), path, kNotARegularFile);
    return location;
}

Outcome<KnownFile> KnownFile::open(const QString &path, const QString &location, QFile &file)
{
    Outcome<FileIdentity> identity = openRegular(file, location);
    if (!identity)
        return Problem::because(identity.problem().reason, path, identity.problem().error);
    return KnownFile(path, location, *identity);
}

// Opened by its bytes (see RawPath), so that a name that is not UTF-8 opens too; without
// blocking, since a pipe put in a picture's place would block the reader for ever: the
// descriptor is checked to be a regular file before anything is read.
Outcome<FileIdentity> KnownFile::openRegular(QFile &file, const QString &location)
{
    if (const OpenWatcher watcher = openWatcher.load())
        watcher(location);
    const int fd = ::open(encodePath(location).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return Problem::fromErrno(errno, location);
    struct stat info;
    int problem = 0;
    if (::fstat(fd, &info) != 0)
        problem = errno;
    else if (!S_ISREG(info.st_mode))
        problem = kNotARegularFile;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
             || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        problem = EIO;
    if (problem != 0) {
        ::close(fd);
        return Problem::because(problem == kNotARegularFile ? notARegularFileText()
                                                            : errorText(problem),
                                location, problem);
    }
    return FileIdentity::of(info);
}

Outcome<void> KnownFile::openUnchanged(QFile &file) const
{
    const Outcome<FileIdentity> found = openRegular(file, m_location);
    if (found && *found == m_identity)
        return {};
    file.close();
    if (found || isReplaced(found.problem().error))
        return changed();
    return unreadable(found.problem().error);
}

Outcome<QByteArray> KnownFile::readBytes(qint64 limit) const
{
    if (Outcome<void> fits = fitsWithin(limit); !fits)
        return fits.problem();
    QFile file;
    if (Outcome<void> opened = openUnchanged(file); !opened)
        return opened.problem();
    return readOpened(file);
}

Outcome<void> KnownFile::fitsWithin(qint64 limit) const
{
    if (m_identity.size > qMin(limit, kMaxPictureFileBytes))
        return Problem::because(fileTooLargeText(m_identity.size), m_path, EFBIG);
    return {};
}

Outcome<QByteArray> KnownFile::readOpened(QFile &file) const
{
    if (Outcome<void> fits = fitsWithin(kMaxPictureFileBytes); !fits)
        return fits.problem();
    const qint64 size = m_identity.size;
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(file.handle(), bytes.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(errno);
        if (got == 0)
            break; // cut short since it was found
        done += got;
    }
    // Written to while it was read: the bytes may be half the old and half the new picture.
    if (done != size || !isStillFound(file))
        return changed();
    return bytes;
}

namespace {

// Copies size bytes of source from offset 0 to target by copy_file_range, which lets the
// kernel move them (or share the blocks) without passing them through our memory; where the
// file systems cannot (another file system on an older kernel, a FUSE mount), by pread and
// write in pieces of a megabyte. The copied count, and the errno of a failed read in
// *readError or of a failed write in *writeError.
qint64 streamCopy(int source, int target, qint64 size, int *readError, int *writeError)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    loff_t offset = 0;
    bool byKernel = true;
    std::unique_ptr<char[]> buffer;
    while (offset < size) {
        const size_t want = size_t(qMin(size - offset, byKernel ? qint64(1) << 30 : kPiece));
        if (byKernel) {
            const ssize_t moved = ::copy_file_range(source, &offset, target, nullptr, want, 0);
            if (moved > 0)
                continue;
            if (moved == 0)
                return offset;
            if (errno == EINTR)
                continue;
            if (offset == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                byKernel = false;
                continue;
            }
            // Which side failed is not told; a full disk or a quota is the writer's.
            const bool writing = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
            *(writing ? writeError : readError) = errno;
            return offset;
        }
        if (!buffer)
            buffer.reset(new char[kPiece]);
        const ssize_t got = ::pread(source, buffer.get(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *readError = got < 0 ? errno : 0;
            return offset;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target, buffer.get() + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                *writeError = put < 0 ? errno : EIO;
                return offset + written;
            }
            written += put;
        }
        offset += got;
    }
    return offset;
}

} // namespace

Outcome<void> KnownFile::copyOpened(QFile &file, int target) const
{
    int readError = 0;
    int writeError = 0;
    const qint64 copied
            = streamCopy(file.handle(), target, m_identity.size, &readError, &writeError);
    if (writeError != 0)
        return Problem::because(errorText(writeError), QString(), writeError);
    if (readError != 0)
        return unreadable(readError);
    if (copied != m_identity.size || !isStillFound(file))
        return changed();
    return {};
}

bool KnownFile::isStillFound(const QFile &file) const
{
    struct stat info;
    return ::fstat(file.handle(), &info) == 0 && FileIdentity::of(info) == m_identity;
}

Problem KnownFile::unreadable(int error) const
{
    return Problem::because(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                    .arg(displayPath(m_path), errorText(error)),
                            m_path, error);
}

Problem KnownFile::changed() const
{
    return Problem::because(QStringLiteral("Die Datei %1 hat sich seit dem Einlesen geändert.")
                                    .arg(displayPath(m_path)),
                            m_path);
}

void KnownFile::watchOpens(OpenWatcher watcher)
{
    openWatcher.store(watcher);
}
