#pragma once

#include "files/FileIdentity.h"
#include "files/MemoryShortage.h"
#include "files/Outcome.h"

#include <QByteArray>
#include <QString>

class QFile;

// A file of the user's as it was found when its folder was read, and from then on opened only
// while it is still that very file: the same device, inode, size and modification time
// (FileIdentity). A run must never take a file put in its place since, nor follow a link put
// there, nor block on a pipe.
//
// Immutable after open, so every thread may use it at the same time.
class KnownFile
{
public:
    // The error numbers of a failed locate or open besides the system's own (errno).
    static constexpr int kNotARegularFile = -1; // a folder, a pipe, a device or a socket
    static constexpr int kBrokenLink = -2; // a link that leads to nothing

    // Where path leads, found without opening anything, as opening a device can do something:
    // path itself, or where a link there leads now. A link is resolved here, once; every open
    // after it refuses links. The Problem's error tells why nothing was found: ENAMETOOLONG
    // for a path too long, kBrokenLink, kNotARegularFile, else the errno of the look-up.
    static Outcome<QString> locate(const QString &path);

    // Opens location (what locate gave for path) without following a link and without
    // blocking, and takes the identity of the regular file found there: the file as it was
    // read. The Problem's error is the open's errno or kNotARegularFile, with file closed.
    static Outcome<KnownFile> open(const QString &path, const QString &location, QFile &file);

    // Opens the file again, only when it is still the file that open found. Otherwise the
    // Problem says "Die Datei ... hat sich seit dem Einlesen geändert." or why it cannot be
    // read, and file is closed.
    Outcome<void> openUnchanged(QFile &file) const;
    // The file's bytes, read whole through one openUnchanged and checked after the reading
    // to be still the same file: a file written to while it was read may give half the old
    // and half the new content. A file of more than limit bytes is refused before anything is
    // read ("Die Datei ist zu groß (… GB).", error EFBIG), as is one beyond
    // kMaxPictureFileBytes whatever the limit.
    Outcome<QByteArray> readBytes(qint64 limit = kMaxPictureFileBytes) const;

    // The refusal of readBytes for a file bigger than limit (or kMaxPictureFileBytes), judged
    // by the size the file had when it was found: nothing is opened.
    Outcome<void> fitsWithin(qint64 limit) const;
    // For a file that openUnchanged opened: its bytes, read whole from its start (where the
    // file stands does not matter), or the file's copy streamed into target (a descriptor
    // open for writing, written from where it stands) in pieces of a megabyte at most, so
    // that a copy needs no memory for the file. Both check afterwards that the descriptor is
    // still the file found, unchanged, so the copy and the bytes are the same content. A
    // failed write of the copy gives a Problem with the errno and errorText as its reason.
    Outcome<QByteArray> readOpened(QFile &file) const;
    Outcome<void> copyOpened(QFile &file, int target) const;

    const QString &path() const { return m_path; } // as listed
    const QString &location() const { return m_location; } // where it is opened
    const FileIdentity &identity() const { return m_identity; }

    // For tests only: watcher is told the location of every file this class is asked to open,
    // on the thread that asks, before it opens it, so that a test can count how often a
    // reading opens each file, or swap a file at the worst moment. Null, the default, tells
    // nobody. Set it before the work and reset it to null after; it is read atomically, but
    // what it calls must itself be safe on every thread that opens files meanwhile.
    using OpenWatcher = void (*)(const QString &location);
    static void watchOpens(OpenWatcher watcher);

private:
    KnownFile(QString path, QString location, FileIdentity identity);

    static Outcome<FileIdentity> openRegular(QFile &file, const QString &location);
    Problem changed() const;
    Problem unreadable(int error) const;
    bool isStillFound(const QFile &file) const;

    QString m_path;
    QString m_location;
    FileIdentity m_identity;
};
