/*
 * Loads and stores the settings as one whole: read opens the file once, checks it and hands its
 * bytes to SettingsSnapshot, and write passes a snapshot's bytes to AtomicFile. The calls for a
 * single key are built on these two, so each of them parses the file again, and changing one key
 * writes all of it.
 */
#include "SettingsFile.h"

#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/RawPath.h"
#include "files/ReadChunks.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole file by one descriptor; false with errno set when it cannot be read.
bool readAll(int fd, QByteArray *bytes)
{
    return readChunks(fd, [bytes](const char *data, size_t size) {
        bytes->append(data, qsizetype(size));
        // fstat gave the size at one moment only; a file that grows while it is read is stopped
        // here. errno must be set, because readChunks leaves the reason for a refusal to take.
        if (bytes->size() <= SettingsFile::maxBytes)
            return true;
        errno = EFBIG;
        return false;
    });
}

QString cannotReadText(const QString &path, int error)
{
    if (error == EFBIG)
        return QStringLiteral("Die Einstellungsdatei \"%1\" ist größer als 1 MB und wird nicht "
                              "gelesen.")
                .arg(displayPath(path));
    return QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht gelesen werden: %2")
            .arg(displayPath(path), errorText(error));
}

} // namespace

Outcome<SettingsSnapshot> SettingsFile::read() const
{
    if (m_path.isEmpty())
        return SettingsSnapshot();
    // Non-blocking, so that a FIFO standing under the name cannot hold the program up.
    const int fd
            = ::open(encodePath(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since building the message may make calls that change errno.
        const int error = errno;
        if (error == ENOENT)
            return SettingsSnapshot();
        return Problem::because(cannotReadText(m_path, error), m_path, error);
    }
    struct stat status
    {
    };
    QByteArray bytes;
    // 0 means the bytes were read, a positive value is an errno, and -1 stands for something that
    // is no regular file and has no errno of its own.
    int error = 0;
    // Asking the open descriptor instead of the path makes sure that the file checked is the file
    // read, even when the name is replaced in between.
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = -1;
    else if (status.st_size > maxBytes)
        error = EFBIG;
    else if (!readAll(fd, &bytes))
        error = errno;
    ::close(fd);
    if (error == 0)
        return SettingsSnapshot::fromBytes(bytes);
    if (error < 0)
        return Problem::because(
                QStringLiteral("\"%1\" ist keine Einstellungsdatei.").arg(displayPath(m_path)),
                m_path);
    return Problem::because(cannotReadText(m_path, error), m_path, error);
}

bool SettingsFile::write(const SettingsSnapshot &snapshot) const
{
    if (m_path.isEmpty())
        return false;
    return bool(AtomicFile::write(m_path, snapshot.toBytes()));
}

QString SettingsFile::readString(const QString &section, const QString &key,
                                 const QString &fallback) const
{
    return read().valueOr({}).readString(section, key, fallback);
}

int SettingsFile::readInt(const QString &section, const QString &key, int fallback) const
{
    return read().valueOr({}).readInt(section, key, fallback);
}

bool SettingsFile::writeString(const QString &section, const QString &key, const QString &value)
{
    SettingsSnapshot snapshot = read().valueOr({});
    snapshot.writeString(section, key, value);
    return write(snapshot);
}

bool SettingsFile::writeInt(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}
