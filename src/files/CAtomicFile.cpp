/*
 * Writes bytes, or copies a file, into a new file beside the target and renames it over the
 * target's name as the last step. Write and Copy both fill a PendingFile and end in its commit;
 * returning earlier leaves the target untouched and lets the destructor remove the unfinished
 * file. The constructor settles whether the file starts out anonymous or named, and commit gives
 * an anonymous one its temporary name before the rename.
 */
#include "CAtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 1 << 20 is 1048576 bytes, so the chunk that Copy holds does not grow with the file: 2.5 MiB pass
// as two full chunks and a half one.
constexpr qint64 kCopyChunk = 1 << 20;
constexpr int kNameAttempts = 64;
std::atomic<bool> g_forceExclusiveCreate {false};

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// Returns true only when all bytes are taken. A short write continues with the rest, and an
// interrupted one repeats the same range, since nothing of it was written.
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
    explicit PendingFile(const QString &path)
        : m_finalName(QFile::encodeName(QFileInfo(path).fileName()))
    {
        errno = 0;
        m_folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            m_error = errnoOr(ENOENT);
            return;
        }
        // The anonymous file is named through /proc; without it, or on a file system that
        // has no O_TMPFILE, the file is created under a temporary name instead.
        if (!g_forceExclusiveCreate.load() && ::access("/proc/self/fd", X_OK) == 0)
            m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // This also runs when the anonymous open was tried and failed; the error kept is then that
        // of the exclusive attempt.
        if (m_fd < 0 && !createExclusively())
            m_error = errnoOr(EACCES);
    }

    ~PendingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporaryName.isEmpty())
            ::unlinkat(m_folder, m_temporaryName.constData(), 0);
        if (m_folder >= 0)
            ::close(m_folder);
    }

    int fd() const { return m_fd; }
    int error() const { return m_error; }

    // The order matters: content to disk, then a temporary name, then the rename, then the folder
    // entry to disk. A failure up to the rename leaves the old target in place.
    CAtomicFile::Result commit(CAtomicFile::Sync sync)
    {
        errno = 0;
        if (sync == CAtomicFile::Sync::ToDisk && ::fsync(m_fd) != 0)
            return {false, errnoOr(EIO)};
        if (m_temporaryName.isEmpty() && !linkIntoFolder())
            return {false, errnoOr(EIO)};
        if (::renameat(m_folder, m_temporaryName.constData(), m_folder, m_finalName.constData())
            != 0)
            return {false, errnoOr(EIO)};
        // The temporary name no longer exists, so the destructor must not try to unlink it.
        m_temporaryName.clear();
        if (sync == CAtomicFile::Sync::ToDisk)
            ::fsync(m_folder);
        return {true, 0};
    }

private:
    // Sets m_temporaryName only on success, so the destructor cannot unlink a file that another
    // process made under a clashing name.
    bool createExclusively()
    {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const QByteArray name = QFile::encodeName(CAtomicFile::newTemporaryName());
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
            const QByteArray name = QFile::encodeName(CAtomicFile::newTemporaryName());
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

    QByteArray m_finalName;
    QByteArray m_temporaryName;
    int m_folder = -1;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace

CAtomicFile::Result CAtomicFile::Write(const QString &path, const QByteArray &bytes, Sync sync)
{
    PendingFile file(path);
    if (file.fd() < 0)
        return {false, file.error()};
    int error = 0;
    if (!writeAll(file.fd(), bytes.constData(), bytes.size(), &error))
        return {false, error};
    return file.commit(sync);
}

// The source may be the target itself, since it is read to its end before the name is replaced.
// The new file gets the default mode under the umask, not the mode of the source.
CAtomicFile::Result CAtomicFile::Copy(const QString &source, const QString &target, Sync sync)
{
    // Opened before the PendingFile, so an unreadable source creates nothing in the target's
    // folder.
    QFile input(source);
    errno = 0;
    if (!input.open(QIODevice::ReadOnly))
        return {false, errnoOr(ENOENT)};
    PendingFile file(target);
    if (file.fd() < 0)
        return {false, file.error()};
    int error = 0;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunk);
        // An empty chunk alone is no failure; only the error state of the input tells a failed
        // read from the end of the data.
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return {false, EIO};
        if (!writeAll(file.fd(), chunk.constData(), chunk.size(), &error))
            return {false, error};
    }
    return file.commit(sync);
}

QString CAtomicFile::temporaryPrefix()
{
    return QStringLiteral(".pixwand-tmp-");
}

bool CAtomicFile::isTemporaryName(const QString &fileName)
{
    return fileName.startsWith(temporaryPrefix());
}

QString CAtomicFile::newTemporaryName()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = temporaryPrefix();
    for (int i = 0; i < 12; ++i)
        name += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return name;
}

void CAtomicFile::forceExclusiveCreate(bool force)
{
    // Read when a PendingFile is constructed, so a file already being written keeps the way it
    // began.
    g_forceExclusiveCreate = force;
}
