/*
 * Opens the folder and tries an exclusive flock without waiting; the descriptor stays open exactly
 * as long as the lock is held.
 */
#include "FolderLock.h"

#include "files/RawPath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const QString &folder)
{
    m_fd = ::open(encodePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Locked;
        return;
    }
    // errno is read before close, which may overwrite it.
    m_state = errno == EWOULDBLOCK ? State::Busy : State::Unsupported;
    ::close(m_fd);
    m_fd = -1;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
