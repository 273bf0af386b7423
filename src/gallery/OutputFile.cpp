/*
 * Looks at single files of a target folder for the gallery. jpegSize() and description() both go
 * through open(), which hands them a checked descriptor inside a QFile, while regularFileSize()
 * asks for the metadata without opening anything.
 */
#include "gallery/OutputFile.h"

#include "files/RawPath.h"
#include "imaging/PictureDescription.h"
#include "imaging/PictureHeader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Outcome<void> OutputFile::open(const QString &path, QFile &file)
{
    const int fd = ::open(encodePath(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return Problem::fromErrno(errno, path);
    struct stat info;
    // The check is made on the descriptor, not on the path, so it holds for the very file that is
    // read later, even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Problem::because(QStringLiteral("keine gewöhnliche Datei"), path, kNotARegularFile);
    }
    // From here on the QFile owns the descriptor and closes it. When it refuses, ownership stays
    // here, hence the close below.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Problem::because(QStringLiteral("nicht lesbar"), path, EIO);
    }
    return {};
}

std::optional<QSize> OutputFile::jpegSize(const QString &path)
{
    QFile file;
    if (!open(path, file))
        return std::nullopt;
    const Outcome<PictureHeader> header = PictureHeader::read(file, QByteArrayLiteral("jpeg"));
    // An empty size counts as unreadable, so callers get a size with both sides above zero or
    // nothing.
    if (!header || header->format != "jpeg" || header->uprightSize().isEmpty())
        return std::nullopt;
    return header->uprightSize();
}

QString OutputFile::description(const QString &path)
{
    QFile file;
    if (!open(path, file))
        return QString();
    return PictureDescription::readFromOpened(file);
}

std::optional<qint64> OutputFile::regularFileSize(const QString &path)
{
    struct stat info;
    if (::lstat(encodePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}
