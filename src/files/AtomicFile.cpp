/*
 * Builds a file's content under a separate identity in the target's folder and renames it over the
 * final name once every byte is written. A PendingFile owns the folder descriptor, the file
 * descriptor and any temporary name; its destructor closes and unlinks whatever was not handed on,
 * so an early return cleans up after itself. write, stage and stageFrom differ in who supplies the
 * bytes and which finishing step runs. A staged file outlives its PendingFile and belongs to the
 * caller, who passes it to commit or discard.
 */
#include "AtomicFile.h"

#include "files/RawPath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 64;
std::atomic<bool> g_forceExclusiveCreate {false};

// A write that takes no bytes need not set errno, so the fallback keeps a failed Result from
// carrying 0 as its error.
int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// The kernel may take fewer bytes than asked: if it takes 6 of 10, data moves on by 6 and the loop
// asks for the last 4. A size of 0 succeeds at once and leaves an empty file.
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

// A file being written: open in its folder, anonymous or under a temporary name.
class PendingFile
{
public:
    // Afterwards either fd() is valid or error() holds the cause, so callers test fd() first. The
    // folder stays open so that link, rename and unlink all act in this same folder, even if its
    // path changes meanwhile.
    explicit PendingFile(const QString &path)
        : m_folderPath(QFileInfo(path).absolutePath())
        , m_finalName(encodePath(QFileInfo(path).fileName()))
    {
        errno = 0;
        m_folder = ::open(encodePath(m_folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            m_error = errnoOr(ENOENT);
            return;
        }
        // The anonymous file is named through /proc; without it, or on a file system that
        // has no O_TMPFILE, the file is created under a temporary name instead.
        if (!g_forceExclusiveCreate.load() && ::access("/proc/self/fd", X_OK) == 0)
            m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd < 0 && !createExclusively())
            m_error = errnoOr(EACCES);
    }

    ~PendingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // A name still set here means that neither commit nor stage finished. An anonymous file
        // needs no unlink: it vanishes when its descriptor is closed.
        if (!m_temporaryName.isEmpty())
            ::unlinkat(m_folder, m_temporaryName.constData(), 0);
        if (m_folder >= 0)
            ::close(m_folder);
    }

    int fd() const { return m_fd; }
    int error() const { return m_error; }

    AtomicFile::Result commit(AtomicFile::Sync sync)
    {
        const AtomicFile::Result named = name(sync);
        if (!named)
            return named;
        errno = 0;
        if (::renameat(m_folder, m_temporaryName.constData(), m_folder, m_finalName.constData())
            != 0)
            return {false, errnoOr(EIO)};
        m_temporaryName.clear();
        // Flushing the file does not cover its folder entry; only this makes the rename itself
        // last.
        if (sync == AtomicFile::Sync::ToDisk)
            ::fsync(m_folder);
        return {true, 0};
    }

    // Leaves the complete file under its temporary name, for the caller to put in place.
    AtomicFile::Result stage(AtomicFile::Sync sync, AtomicFile::Staged *staged)
    {
        const AtomicFile::Result named = name(sync);
        if (!named)
            return named;
        *staged = {m_folderPath + u'/' + decodePath(m_temporaryName),
                   m_folderPath + u'/' + decodePath(m_finalName)};
        // The caller owns the file from here on; with the name still set, the destructor would
        // delete what was just staged.
        m_temporaryName.clear();
        return {true, 0};
    }

private:
    // The flush comes before any rename, so the final name cannot point at bytes that are not yet
    // on disk. A file from createExclusively has its name already, so only an anonymous one is
    // linked.
    AtomicFile::Result name(AtomicFile::Sync sync)
    {
        errno = 0;
        if (sync == AtomicFile::Sync::ToDisk && ::fsync(m_fd) != 0)
            return {false, errnoOr(EIO)};
        if (m_temporaryName.isEmpty() && !linkIntoFolder())
            return {false, errnoOr(EIO)};
        return {true, 0};
    }

    // O_EXCL refuses a name that is taken, even by a link, and only that refusal is worth another
    // random name. Other errors end the loop at once with errno intact for the caller.
    bool createExclusively()
    {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QByteArray name = encodePath(AtomicFile::newTemporaryName());
            m_fd = ::openat(m_folder, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temporaryName = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Gives the anonymous file a temporary name, from which it is renamed into place: a
    // link cannot replace an existing name itself.
    bool linkIntoFolder()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QByteArray name = encodePath(AtomicFile::newTemporaryName());
            // The /proc entry is a symbolic link to the open file, so it has to be followed for
            // the file itself to get the name.
            if (::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW)
                == 0) {
                m_temporaryName = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    QString m_folderPath;
    QByteArray m_finalName;
    QByteArray m_temporaryName;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace

namespace {

using Finish = std::function<AtomicFile::Result(PendingFile &)>;

AtomicFile::Result writeBytes(const QString &path, const QByteArray &bytes, const Finish &finish)
{
    PendingFile file(path);
    if (file.fd() < 0)
        return {false, file.error()};
    int error = 0;
    if (!writeAll(file.fd(), bytes.constData(), bytes.size(), &error))
        return {false, error};
    return finish(file);
}

Finish commitWith(AtomicFile::Sync sync)
{
    return [sync](PendingFile &file) { return file.commit(sync); };
}

Finish stageWith(AtomicFile::Sync sync, AtomicFile::Staged *staged)
{
    return [sync, staged](PendingFile &file) { return file.stage(sync, staged); };
}

} // namespace

AtomicFile::Result AtomicFile::write(const QString &path, const QByteArray &bytes, Sync sync)
{
    return writeBytes(path, bytes, commitWith(sync));
}

AtomicFile::Result AtomicFile::stage(const QString &path, const QByteArray &bytes, Staged *staged,
                                     Sync sync)
{
    return writeBytes(path, bytes, stageWith(sync, staged));
}

AtomicFile::Result AtomicFile::stageFrom(const QString &path, const Fill &fill, Staged *staged,
                                         Sync sync)
{
    PendingFile file(path);
    if (file.fd() < 0)
        return {false, file.error()};
    if (const int error = fill(file.fd()); error != 0)
        return {false, error};
    return file.stage(sync, staged);
}

AtomicFile::Result AtomicFile::commit(const Staged &staged)
{
    errno = 0;
    if (std::rename(encodePath(staged.temporaryPath).constData(),
                    encodePath(staged.finalPath).constData())
        == 0)
        return {true, 0};
    // Kept before discard, whose unlink may change errno.
    const int error = errnoOr(EIO);
    discard(staged);
    return {false, error};
}

void AtomicFile::discard(const Staged &staged)
{
    if (!staged.isEmpty())
        ::unlink(encodePath(staged.temporaryPath).constData());
}

QString AtomicFile::temporaryPrefix()
{
    return QStringLiteral(".pixwand-tmp-");
}

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    return fileName.startsWith(temporaryPrefix());
}

QString AtomicFile::newTemporaryName()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = temporaryPrefix();
    // bounded(36) gives 0 to 35, which covers the alphabet without its closing null character.
    // Twelve draws allow 36^12, about 4.7 * 10^18 names, so a clash is rare.
    for (int i = 0; i < 12; ++i)
        name += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return name;
}

void AtomicFile::forceExclusiveCreate(bool force)
{
    g_forceExclusiveCreate = force;
}
