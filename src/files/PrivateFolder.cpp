/*
 * Makes a working folder under a fresh name, lets files be written into it and moved out to the
 * parent, and clears it away at the end. The constructor leaves either an open descriptor or an
 * error number, and a failed object has nothing to clean up. The later steps go through that
 * descriptor and the parent's, so the parent's must stay open until the destructor has run.
 */
#include "PrivateFolder.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 64;

bool writeAll(int fd, const char *data, size_t size)
{
    // write may take only part of the data, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno, and the caller would otherwise report a stale
            // one.
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Closes fd keeping the errno of the failure that came before.
void closeKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

PrivateFolder::PrivateFolder(int parentFd)
    : m_parentFd(parentFd)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = QFile::encodeName(AtomicFile::newTemporaryName());
        if (::mkdirat(parentFd, name.constData(), 0700) == 0) {
            m_name = name;
            break;
        }
        // Only a name already taken is worth another try; a full disk or a missing permission
        // would fail the same way each time.
        if (errno != EEXIST) {
            m_error = errno;
            return;
        }
    }
    // Reached with no name only when all attempts met existing entries.
    if (m_name.isEmpty()) {
        m_error = EEXIST;
        return;
    }
    m_fd = ::openat(parentFd, m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        ::unlinkat(parentFd, m_name.constData(), AT_REMOVEDIR);
        // The folder is gone again, so name() must not go on naming it.
        m_name.clear();
    }
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd < 0)
        return;
    // The contents go first, because AT_REMOVEDIR removes only an empty folder.
    removeContents();
    ::close(m_fd);
    ::unlinkat(m_parentFd, m_name.constData(), AT_REMOVEDIR);
}

void PrivateFolder::removeContents()
{
    // fdopendir takes the descriptor it is given; the copy shares the reading position, but
    // nothing else here reads the folder as a list.
    const int listing = ::dup(m_fd);
    if (listing < 0)
        return;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    // Names are collected before anything is deleted, since removing entries during readdir leaves
    // it open which ones are still listed.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // 7-Zip makes files only; a folder that somehow appeared goes if it is empty.
    for (const QByteArray &name : std::as_const(names)) {
        // Unlinking a folder fails with EISDIR on Linux and with EPERM under POSIX; other errors
        // leave the entry where it is.
        if (::unlinkat(m_fd, name.constData(), 0) != 0 && (errno == EISDIR || errno == EPERM))
            ::unlinkat(m_fd, name.constData(), AT_REMOVEDIR);
    }
}

bool PrivateFolder::writeFile(const QByteArray &fileName, const QByteArray &bytes)
{
    // O_EXCL makes an existing name an error, so each file name can be written once per folder.
    const int fd = ::openat(m_fd, fileName.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!writeAll(fd, bytes.constData(), size_t(bytes.size()))) {
        // A half-written file stays behind here until the destructor removes it with the rest.
        closeKeepingErrno(fd);
        return false;
    }
    // close can still report a write error that was delayed until now, so its result counts.
    return ::close(fd) == 0;
}

bool PrivateFolder::moveToParent(const QByteArray &fileName)
{
    return ::renameat(m_fd, fileName.constData(), m_parentFd, fileName.constData()) == 0;
}
