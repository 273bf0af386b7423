#pragma once

#include <QtGlobal>

struct stat;

// Which file an open descriptor is, as far as the system can tell: the same device and inode
// is the same file, and the same size and modification time is the same content as far as
// anyone wrote it through the file system. A picture is checked against the identity it had
// when it was read into the list, so that a run never takes a file put in its place since.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileIdentity of(const struct stat &info);
    bool operator==(const FileIdentity &other) const = default;
};
