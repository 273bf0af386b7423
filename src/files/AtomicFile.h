#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes a file so that it is never seen half-written under its name and never written
// through whatever already stands under that name. The bytes go to a new file in the same
// folder, made exclusively (an anonymous O_TMPFILE, or where the file system has none a file
// created with O_EXCL under an unpredictable name), which is renamed over the final name only
// when every byte is written. The rename replaces a link or a file standing there; it never
// writes into the file a link points at, and a dangling link makes no file elsewhere. On
// failure the final name is as it was and no temporary file is left.
//
// QSaveFile is not enough: with its buffer, a write cut short by a full disk or a file-size
// limit is reported as a success, and it writes to the target of a link. So every write here
// is checked byte for byte on the file descriptor.
class AtomicFile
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
    static Result write(const QString &path, const QByteArray &bytes, Sync sync = Sync::ToDisk);

    // A file written completely under a temporary name beside its final name, to be put in
    // place or dropped later: a run commits its outputs in picture order, so that an output
    // made ahead for a picture that its kind never reaches replaces nothing.
    struct Staged
    {
        QString temporaryPath;
        QString finalPath;
        bool isEmpty() const { return temporaryPath.isEmpty(); }
    };
    static Result stage(const QString &path, const QByteArray &bytes, Staged *staged,
                        Sync sync = Sync::Rename);
    // The same with the content written by fill into the new file's descriptor (open for
    // writing, at its start), for content too big to hold: fill returns 0 when it wrote all,
    // else the errno of its failure, and then nothing is staged.
    using Fill = std::function<int(int fd)>;
    static Result stageFrom(const QString &path, const Fill &fill, Staged *staged,
                            Sync sync = Sync::Rename);
    // Renames the staged file over its final name (replacing a link there, never writing
    // through it).
    static Result commit(const Staged &staged);
    static void discard(const Staged &staged);

    // Every temporary file and folder of the program is named with this prefix and a short
    // random part, whatever the final name: reading pictures passes them over, and a run
    // clears those that a killed run left in its target folder.
    static QString temporaryPrefix();
    static bool isTemporaryName(const QString &fileName);
    // A new unpredictable name with the prefix (for folders made with mkdtemp and the like).
    static QString newTemporaryName();

    // Makes every write take the path of file systems without O_TMPFILE (NFS, CIFS, vfat);
    // for the tests of that path.
    static void forceExclusiveCreate(bool force);
};
