/*
 * Copies the fields of a stat result that tell one state of a file from another into integers of
 * fixed width, so identities compare member by member.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of(const struct stat &info)
{
    FileIdentity identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    identity.modifiedSeconds = qint64(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = qint64(info.st_mtim.tv_nsec);
    identity.changedSeconds = qint64(info.st_ctim.tv_sec);
    identity.changedNanoseconds = qint64(info.st_ctim.tv_nsec);
    return identity;
}
