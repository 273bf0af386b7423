#pragma once

#include <QByteArray>
#include <QString>

// Writes a file so that it is never seen half-written under its name: the bytes go to a
// temporary file beside it, which is renamed over the target only when every byte is on
// disk. On failure the target is as it was and no temporary file is left.
//
// QSaveFile alone is not enough: with its buffer, a write cut short by a full disk or a
// file-size limit is reported as a success and the truncated file is committed. So every
// write here is checked byte for byte on the file descriptor.
class CAtomicFile
{
public:
    struct Result
    {
        bool ok = false;
        int error = 0; // errno of the failure, 0 when ok (or when the cause is unknown)
        explicit operator bool() const { return ok; }
    };

    // ToDisk also survives a power failure (settings, the gallery page); Rename only
    // guarantees that no reader sees a partial file, which is enough for outputs that a
    // second run makes again, and spares a disk flush per file.
    enum class Sync { ToDisk, Rename };

    static Result Write(const QString &path, const QByteArray &bytes, Sync sync = Sync::ToDisk);
    // Copies source to target byte for byte, in pieces, so big files need little memory.
    static Result Copy(const QString &source, const QString &target, Sync sync = Sync::ToDisk);
};
