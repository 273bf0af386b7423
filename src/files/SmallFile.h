#pragma once

#include "files/FileIdentity.h"
#include "files/Outcome.h"

#include <QByteArray>
#include <QString>

// A small file of the program's own (a saved order, a side file) read whole through one
// descriptor, as the pictures are: opened without following a link (ours are never links),
// without blocking (a pipe under the name must not hold the program up), taken only as a
// regular file and read no further than maxBytes, so that a link to /dev/zero, a pipe or a
// folder put there ends at once with the reason instead of blocking or eating the memory.
struct SmallFile
{
    QByteArray bytes;
    FileIdentity identity; // of the file read, taken on its descriptor

    // The Problem's reason is a short German clause naming no file, for the caller's sentence;
    // its error the open's errno (ENOENT for nothing there, ELOOP for a link), kNotARegularFile
    // or EFBIG for a file bigger than maxBytes.
    static Outcome<SmallFile> read(const QString &path, qint64 maxBytes);

    static constexpr int kNotARegularFile = -1;
};
