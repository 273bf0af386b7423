#include "FolderScan.h"

#include "files/AtomicFile.h"
#include "files/PathList.h"
#include "files/RawPath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A Linux path has up to 4096 bytes; a part longer than any path cannot be real.
constexpr qsizetype kMaxPathPart = 4096;

QString withSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// One entry of a folder: its name (raw bytes kept, see RawPath) and what it leads to, links
// followed, as a picture behind a link counts as a picture.
struct Entry
{
    QString name;
    bool isDir = false;
    // Anything else: a file, and also a link to nothing, a pipe or a device, which the
    // reading names and leaves out instead of their going unmentioned (it never opens them).
    bool isFile = false;
    bool isRegular = false; // a regular file (or a link to one)
    QString fileName() const { return name; }
};

// The folders entered so far, by device and inode: a link back into the tree leads to one of
// them. Asked in constant time, so a deep tree costs no more per folder than a flat one.
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

struct FolderDescriptor
{
    int fd = -1;
    ~FolderDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A path the system takes whole has fewer bytes than PATH_MAX (4096, the final NUL counted).
bool isTooLong(const QString &path)
{
    return encodePath(path).size() >= PATH_MAX;
}

// The entries of one opened folder, by name without regard to case, then exactly, so that
// the order is the same on every run. Read by their bytes, so a name that is not UTF-8 is
// kept; each is looked at relative to the folder, so no path is resolved again. Takes the
// descriptor.
QList<Entry> sortedEntries(FolderDescriptor &folder)
{
    QList<Entry> entries;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(folder.fd), ::closedir);
    if (!dir)
        return entries;
    folder.fd = -1;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent *item = ::readdir(dir.get())) {
        if (!std::strcmp(item->d_name, ".") || !std::strcmp(item->d_name, ".."))
            continue;
        // Relative to the open folder, so that an entry whose whole path is too long for the
        // system is still seen.
        struct stat info;
        const bool known = ::fstatat(dirFd, item->d_name, &info, 0) == 0;
        const bool isDir = known && S_ISDIR(info.st_mode);
        entries.append({decodePath(QByteArray(item->d_name)), isDir, !isDir,
                        known && S_ISREG(info.st_mode)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int order = a.name.compare(b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

// Opens the folder the first time a real folder is met; links that lead back are passed
// over, as is a folder that cannot be opened.
bool enterOnce(const QString &folder, FolderIds *visited, FolderDescriptor *opened)
{
    opened->fd = ::open(encodePath(folder).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    return opened->fd >= 0 && ::fstat(opened->fd, &info) == 0
            && visited->insert({info.st_dev, info.st_ino}).second;
}

// False when the visitor ended the listing.
bool listFiles(const QString &folder, bool recursive, QStringList *files, FolderIds *visited,
               const FolderVisitor &visit)
{
    FolderDescriptor opened;
    if (!enterOnce(folder, visited, &opened))
        return true;
    if (visit && !visit(folder))
        return false;
    for (const Entry &entry : sortedEntries(opened)) {
        const QString path = folder + entry.fileName();
        if (AtomicFile::isTemporaryName(entry.fileName()))
            continue; // half-made by a run, or left by a killed one: never a picture
        if (entry.isDir && recursive && isTooLong(path + u'/')) {
            files->append(path); // cannot be entered: the reading names it
        } else if (entry.isDir) {
            if (recursive && !listFiles(path + u'/', recursive, files, visited, visit))
                return false;
        } else if (entry.isFile) {
            files->append(path);
        }
    }
    return true;
}

bool sameLetter(QChar maskChar, QChar nameChar)
{
    return maskChar == u'?' || maskChar.toCaseFolded() == nameChar.toCaseFolded();
}

// Greedy matching that goes back only to the last '*': a mask with many stars (a name field
// may hold any text) costs at most name times mask steps, never exponential time.
bool matchWildcard(QStringView name, QStringView mask)
{
    qsizetype n = 0, m = 0;
    qsizetype starInMask = -1, starInName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starInMask = m++;
            starInName = n;
        } else if (m < mask.size() && sameLetter(mask[m], name[n])) {
            ++m;
            ++n;
        } else if (starInMask >= 0) {
            m = starInMask + 1;
            n = ++starInName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool beginsWithPrefix(const QString &name, const QString &prefix)
{
    if (name.size() < prefix.size())
        return false;
    auto foldAsciiLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
    };
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (foldAsciiLetter(name[i]) != foldAsciiLetter(prefix[i]))
            return false;
    }
    return true;
}

bool nameBeginsWith(const QString &path, const QString &prefix)
{
    QString dir, name, ext;
    splitPath(path, dir, name, ext);
    return beginsWithPrefix(name, prefix);
}

} // namespace

bool listFilesInFolder(QString folder, bool recursive, QStringList *files,
                       const FolderVisitor &visit)
{
    FolderIds visited;
    return listFiles(withSeparator(std::move(folder)), recursive, files, &visited, visit);
}

int countMatchingFiles(const QString &folder, const QString &mask)
{
    FolderIds visited;
    FolderDescriptor opened;
    if (!enterOnce(withSeparator(folder), &visited, &opened))
        return 0;
    const QList<Entry> entries = sortedEntries(opened);
    return int(std::count_if(entries.begin(), entries.end(), [&](const Entry &entry) {
        return entry.isRegular && matchesFileMask(entry.fileName(), mask);
    }));
}

bool matchesFileMask(const QString &name, const QString &mask)
{
    if (matchWildcard(name, mask))
        return true;
    // As on Windows, a trailing ".*" also matches a name without an extension ("*.*" is all).
    return mask.endsWith(QLatin1String(".*")) && !name.contains(u'.')
            && matchWildcard(name, QStringView(mask).chopped(2));
}

bool anyNameBeginsWith(const QStringList &paths, const QString &prefix)
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const QString &path) { return nameBeginsWith(path, prefix); });
}

QString noNameBeginsWithText(const QString &prefix)
{
    return QStringLiteral("Kein Dateiname beginnt mit „%1“; es werden alle Bilder genommen.")
            .arg(displayPath(prefix));
}

void filterAndSortByPrefix(QStringList &files, const QString &prefix)
{
    PathList matching;
    for (const QString &path : std::as_const(files)) {
        if (nameBeginsWith(path, prefix))
            matching.append(path);
    }
    if (matching.isEmpty())
        return;
    matching.sort();
    files = matching;
}

QStringList listPictureFiles(const QString &folder, bool recursive, const QString &prefix,
                             const FolderVisitor &visit, bool *complete)
{
    QStringList files;
    files.reserve(1000); // long listings grow in large steps
    const bool listedAll = listFilesInFolder(folder, recursive, &files, visit);
    if (complete)
        *complete = listedAll;
    if (!prefix.isEmpty())
        filterAndSortByPrefix(files, prefix);
    return files;
}

void splitPath(const QString &path, QString &dir, QString &name, QString &ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString stem = dot < 0 ? file : file.left(dot);
    const QString suffix = dot < 0 ? QString() : file.mid(dot);
    const bool tooLong = folder.size() > kMaxPathPart || stem.size() > kMaxPathPart
            || suffix.size() > kMaxPathPart;
    dir = tooLong ? QString() : folder;
    name = tooLong ? QString() : stem;
    ext = tooLong ? QString() : suffix;
}
