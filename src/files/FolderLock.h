#pragma once

#include <QString>

// Holds a folder for one process and one run at a time: an exclusive flock on the folder
// itself, so no lock file is made that could be planted or left behind; the kernel drops
// the lock when its holder ends, however it ends. Two locks on one folder exclude each
// other also inside one process.
class FolderLock
{
public:
    enum class State {
        Locked,
        Busy, // another run holds the folder
        Unsupported, // the file system has no such locks (some network file systems)
    };

    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unsupported;
};
