#pragma once

#include <QtGlobal>

struct stat;

// Which file an open descriptor is, as far as the system can tell: the same device and inode
// is the same file, and the same size, modification time and change time is the same content
// as far as anyone wrote it through the file system. The change time counts because anyone may
// set the modification time back after writing (touch -r, a copy that keeps times), but only
// the kernel sets the change time. A picture is checked against the identity it had
// when it was read into the list, so that a run never takes a file put in its place since.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    static FileIdentity of(const struct stat &info);
    bool operator==(const FileIdentity &other) const = default;
};
