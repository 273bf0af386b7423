#include "Trash.h"

#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/RawPath.h"

#include <QDateTime>
#include <QDir>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A trash with names taken this often is full of leftovers; asking again would not help.
constexpr int kNameTries = 100;
constexpr mode_t kPrivateMode = 0700;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");

std::atomic_bool s_forceUnavailable = false;

// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The trash that takes a file: its path (bytes) and its two folders, opened.
struct OpenTrash
{
    QByteArray path;
    Descriptor files;
    Descriptor info;
};

QString shown(const QByteArray &path)
{
    return displayPath(decodePath(path));
}

Problem refusal(const QByteArray &trash, const QString &why, int error = 0)
{
    return Problem::because(QStringLiteral("Der Papierkorb %1 kann nicht benutzt werden: %2")
                                    .arg(shown(trash), why),
                            decodePath(trash), error);
}

Problem refusal(const QByteArray &trash, int error)
{
    return refusal(trash, errorText(error), error);
}

QByteArray child(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? QByteArray(folder + name) : QByteArray(folder + '/' + name);
}

// Why the entry name of parent, which could not be opened as a folder, is none.
QString whyNoFolder(int parent, const char *name, int error)
{
    struct stat status;
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode)) {
        return S_ISLNK(status.st_mode)
                ? QStringLiteral("Dort steht ein Verweis (symbolischer Link)")
                : QStringLiteral("Dort steht eine Datei statt eines Verzeichnisses");
    }
    return errorText(error);
}

// Opens the folder name of parent (path for messages) without following a link, making it
// with mode 0700 where it is missing. It must be ours; one made by somebody else must have
// mode 0700 as well where mustBePrivate, for a trash that others could read is no trash.
Outcome<Descriptor> openOwnFolder(int parent, const QByteArray &name, const QByteArray &path,
                                  bool mustBePrivate)
{
    const bool made = ::mkdirat(parent, name.constData(), kPrivateMode) == 0;
    if (!made && errno != EEXIST)
        return refusal(path, errno);
    Descriptor folder(::openat(parent, name.constData(), kFolderFlags));
    if (!folder.isOpen()) {
        const int error = errno;
        return refusal(path, whyNoFolder(parent, name.constData(), error), error);
    }
    struct stat status;
    if (::fstat(folder.get(), &status) != 0)
        return refusal(path, errno);
    if (status.st_uid != ::geteuid())
        return refusal(path, QStringLiteral("Das Verzeichnis gehört einem anderen Benutzer"));
    if (mustBePrivate && !made && (status.st_mode & 07777) != kPrivateMode)
        return refusal(path,
                       QStringLiteral("Andere Benutzer haben Zugriff darauf (Rechte %1 statt 0700)")
                               .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')));
    return folder;
}

// Opens files and info of the trash folder trash, at path.
Outcome<OpenTrash> openParts(Descriptor trash, const QByteArray &path)
{
    Outcome<Descriptor> files = openOwnFolder(trash.get(), "files", child(path, "files"), false);
    if (!files)
        return files.problem();
    Outcome<Descriptor> info = openOwnFolder(trash.get(), "info", child(path, "info"), false);
    if (!info)
        return info.problem();
    return OpenTrash {path, std::move(*files), std::move(*info)};
}

// Makes every missing level of the absolute path, as mkdir -p does: the data folder of the
// XDG rules, which any program writing there may make.
void makeLevels(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
}

// The data folder of the XDG rules: $XDG_DATA_HOME when absolute, else ~/.local/share.
QByteArray dataHome()
{
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.startsWith('/'))
        return data;
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? child(home, ".local/share") : QByteArray();
}

// The mount point of the file system that the folder realPath (no links) on device lies on.
QByteArray topFolderOf(const QByteArray &realPath, dev_t device)
{
    QByteArray top = realPath;
    while (top.size() > 1) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat status;
        if (::stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// $topdir/.Trash/$uid, where .Trash is a real folder with the sticky bit.
Outcome<OpenTrash> sharedTrash(int top, const QByteArray &topPath, const QByteArray &uid)
{
    const QByteArray shared = child(topPath, ".Trash");
    Descriptor folder(::openat(top, ".Trash", kFolderFlags));
    struct stat status;
    if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0)
        return refusal(shared, errorText(errno), errno);
    if (!(status.st_mode & S_ISVTX))
        return refusal(shared, QStringLiteral("Das Verzeichnis hat kein Sticky-Bit"));
    const QByteArray path = child(shared, uid);
    Outcome<Descriptor> own = openOwnFolder(folder.get(), uid, path, true);
    if (!own)
        return own.problem();
    return openParts(std::move(*own), path);
}

// The trash on the folder's own file system, whose top folder is topPath: the shared one,
// else $topdir/.Trash-$uid; the Problem of the latter when neither can be used.
Outcome<OpenTrash> topTrash(const QByteArray &topPath, dev_t device)
{
    Descriptor top(::open(topPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (!top.isOpen() || ::fstat(top.get(), &status) != 0 || status.st_dev != device)
        return refusal(child(topPath, ".Trash"), ENOENT);
    const QByteArray uid = QByteArray::number(::geteuid());
    if (Outcome<OpenTrash> shared = sharedTrash(top.get(), topPath, uid))
        return shared;
    const QByteArray path = child(topPath, ".Trash-" + uid);
    Outcome<Descriptor> own = openOwnFolder(top.get(), ".Trash-" + uid, path, true);
    if (!own)
        return own.problem();
    return openParts(std::move(*own), path);
}

// The home trash; empty (no Problem) when the folder on device is on another file system.
std::optional<Outcome<OpenTrash>> homeTrash(dev_t device)
{
    const QByteArray data = dataHome();
    if (data.isEmpty())
        return std::nullopt;
    makeLevels(data);
    struct stat status;
    if (::stat(data.constData(), &status) != 0 || status.st_dev != device)
        return std::nullopt;
    Descriptor folder(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return Outcome<OpenTrash>(refusal(child(data, "Trash"), errno));
    const QByteArray path = child(data, "Trash");
    Outcome<Descriptor> trash = openOwnFolder(folder.get(), "Trash", path, false);
    if (!trash)
        return Outcome<OpenTrash>(trash.problem());
    return Outcome<OpenTrash>(openParts(std::move(*trash), path));
}

// The trash for the entries of the open folder, as the class comment says.
Outcome<OpenTrash> openTrashFor(int folder, const QByteArray &folderPath)
{
    if (s_forceUnavailable)
        return Problem::because(QStringLiteral("Dieses Dateisystem hat keinen Papierkorb"));
    struct stat status;
    if (::fstat(folder, &status) != 0)
        return Problem::fromErrno(errno, decodePath(folderPath));
    if (std::optional<Outcome<OpenTrash>> home = homeTrash(status.st_dev))
        return std::move(*home);
    char real[PATH_MAX];
    if (!::realpath(folderPath.constData(), real))
        return Problem::fromErrno(errno, decodePath(folderPath));
    return topTrash(topFolderOf(QByteArray(real), status.st_dev), status.st_dev);
}

// Writes all of bytes to fd; 0 or the errno of the failure.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

// Whether the file holds exactly bytes, read back from the disk's side.
bool holdsExactly(int fd, const QByteArray &bytes)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_size != bytes.size())
        return false;
    QByteArray back(bytes.size(), '\0');
    return ::pread(fd, back.data(), back.size(), 0) == bytes.size() && back == bytes;
}

// Writes a new file name into info with content: made exclusively, never through a link,
// every byte written, checked and synced. False when the name is taken; the Problem when the
// file cannot be written, in which case it is gone again.
Outcome<bool> writeInfo(const OpenTrash &trash, const QByteArray &name, const QByteArray &content)
{
    Descriptor file(::openat(trash.info.get(), name.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                             0600));
    if (!file.isOpen()) {
        if (errno == EEXIST)
            return false;
        return refusal(trash.path, errno);
    }
    int error = writeAll(file.get(), content);
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    if (error == 0 && !holdsExactly(file.get(), content))
        error = EIO;
    if (error == 0 && ::fsync(trash.info.get()) != 0 && errno != EINVAL)
        error = errno;
    if (error == 0)
        return true;
    ::unlinkat(trash.info.get(), name.constData(), 0);
    return refusal(trash.path, error);
}

// The name in the trash for the try'th attempt: the name itself, then with ".2", ".3" and so
// on, shortened where the .trashinfo name would pass the system's limit.
QByteArray trashedName(const QByteArray &name, int attempt)
{
    const QByteArray suffix
            = attempt == 1 ? QByteArray() : QByteArray('.' + QByteArray::number(attempt));
    const qsizetype room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    return name.left(room) + suffix;
}

// Moves name of folder into files as newName; the errno of the failure, or 0. Never over a
// file standing there.
int renameInto(int folder, const QByteArray &name, int files, const QByteArray &newName)
{
    if (::renameat2(folder, name.constData(), files, newName.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: the name was free a moment ago, which is the best there.
    struct stat status;
    if (::fstatat(files, newName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, name.constData(), files, newName.constData()) == 0 ? 0 : errno;
}

QByteArray infoText(const QByteArray &originalPath)
{
    return "[Trash Info]\nPath=" + originalPath.toPercentEncoding("/") + "\nDeletionDate="
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()
            + '\n';
}

// The absolute path of folderPath, its bytes kept; "." and ".." resolved as text.
QByteArray absolutePath(const QString &folderPath)
{
    QByteArray path = encodePath(folderPath);
    if (!path.startsWith('/')) {
        char current[PATH_MAX];
        if (::getcwd(current, sizeof current))
            path = child(QByteArray(current), path);
    }
    return encodePath(QDir::cleanPath(decodePath(path)));
}

} // namespace

Outcome<QString> Trash::folderFor(const QString &folder)
{
    const QByteArray path = absolutePath(folder);
    const Descriptor folderFd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isOpen())
        return Problem::fromErrno(errno, folder);
    const Outcome<OpenTrash> trash = openTrashFor(folderFd.get(), path);
    if (!trash)
        return trash.problem();
    // A trash that takes no .trashinfo (full, or not writable after a run as another user)
    // is found out now, before the question promises the trash.
    const QByteArray probe = encodePath(AtomicFile::newTemporaryName());
    const Outcome<bool> written = writeInfo(*trash, probe, infoText(path));
    if (!written)
        return written.problem();
    ::unlinkat(trash->info.get(), probe.constData(), 0);
    if (!*written)
        return refusal(trash->path, EEXIST);
    return decodePath(trash->path);
}

Outcome<void> Trash::moveToTrash(int folderFd, const QByteArray &name, const QString &folderPath)
{
    const QByteArray folder = absolutePath(folderPath);
    const QString path = decodePath(child(folder, name));
    struct stat status;
    if (::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Problem::fromErrno(errno, path);
    if (S_ISLNK(status.st_mode) || S_ISDIR(status.st_mode))
        return Problem::because(QStringLiteral("Nur Dateien kommen in den Papierkorb"), path);
    const Outcome<OpenTrash> trash = openTrashFor(folderFd, folder);
    if (!trash)
        return trash.problem();
    const QByteArray info = infoText(child(folder, name));
    for (int attempt = 1; attempt <= kNameTries; ++attempt) {
        const QByteArray newName = trashedName(name, attempt);
        struct stat taken;
        if (::fstatat(trash->files.get(), newName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const QByteArray infoName = newName + kInfoSuffix;
        const Outcome<bool> written = writeInfo(*trash, infoName, info);
        if (!written)
            return written.problem();
        if (!*written)
            continue;
        const int error = renameInto(folderFd, name, trash->files.get(), newName);
        if (error == 0) {
            ::fsync(trash->files.get());
            return {};
        }
        ::unlinkat(trash->info.get(), infoName.constData(), 0);
        if (error != EEXIST)
            return Problem::fromErrno(error, path);
    }
    return refusal(trash->path,
                   QStringLiteral("Nach %1 Versuchen ist dort kein Name frei").arg(kNameTries));
}

void Trash::forceUnavailable(bool force)
{
    s_forceUnavailable = force;
}
