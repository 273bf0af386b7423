#include "FileIdentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec)};
}
