/*
 * Finds a file, records its identity at the first opening and later hands out its content only
 * while that identity still holds. A path goes through locate, which resolves a link once, then
 * through open, which records the identity; openUnchanged and readBytes compare with it from then
 * on. Both ways of opening share openRegular, which judges the opened descriptor rather than the
 * path. Problems passed on to the caller carry the path as listed, even where another location was
 * opened.
 */
#include "KnownFile.h"

#include "files/ErrorText.h"
#include "files/RawPath.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<KnownFile::OpenWatcher> openWatcher = nullptr;

// The open's failures that mean another thing stands where the file was.
bool isReplaced(int error)
{
    // ENXIO is what opening a socket gives. A pipe does open without blocking and is found out by
    // the check of its type, hence kNotARegularFile.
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
        // stat overwrites info with the target's data, so the regular-file check below judges what
        // the link leads to, not the link.
        if (!resolved || ::stat(resolved, &info) != 0) {
            // Kept before free, which may change errno.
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
    // Loaded once into a local, so a watcher reset to null by another thread meanwhile cannot turn
    // the call into one through null.
    if (const OpenWatcher watcher = openWatcher.load())
        watcher(location);
    // O_NOFOLLOW refuses a link in the last part of the path only, with ELOOP, which isReplaced
    // counts as a replacement.
    const int fd = ::open(encodePath(location).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return Problem::fromErrno(errno, location);
    struct stat info;
    // Stays 0 only when every step below succeeds; from then on file owns the descriptor and
    // closes it. Blocking mode is restored before file takes the descriptor over, as O_NONBLOCK
    // was needed for the open alone.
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
        // kNotARegularFile is no errno, so errorText would only make a "Systemfehler -1" of it; it
        // needs its own text.
        return Problem::because(problem == kNotARegularFile ? notARegularFileText()
                                                            : errorText(problem),
                                location, problem);
    }
    return FileIdentity::of(info);
}

Outcome<void> KnownFile::openUnchanged(QFile &file) const
{
    const Outcome<FileIdentity> found = openRegular(file, m_location);
    // The change time is part of the identity, so even a chmod since the first reading makes the
    // file count as changed.
    if (found && *found == m_identity)
        return {};
    file.close();
    // Either another state of the file was opened or something else stands in its place. Other
    // failures, such as EACCES, say nothing about a change and are reported with their own reason.
    if (found || isReplaced(found.problem().error))
        return changed();
    return Problem::because(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                    .arg(displayPath(m_path), errorText(found.problem().error)),
                            m_path, found.problem().error);
}

Outcome<QByteArray> KnownFile::readBytes() const
{
    QFile file;
    if (Outcome<void> opened = openUnchanged(file); !opened)
        return opened.problem();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Problem::because(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                        .arg(displayPath(m_path), errorText(file)),
                                m_path);
    // Written to while it was read: the bytes may be half the old and half the new picture.
    struct stat info;
    // The size catches a file cut short or grown: 600 bytes read where 1000 were recorded. The
    // second look at the descriptor catches a rewrite of the same length through its times.
    if (bytes.size() != m_identity.size || ::fstat(file.handle(), &info) != 0
        || FileIdentity::of(info) != m_identity)
        return changed();
    return bytes;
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
