#include "FolderScan.h"

#include "files/AtomicFile.h"
#include "files/PathList.h"
#include "files/RawPath.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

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

// A path the system takes whole has fewer bytes than PATH_MAX (4096, the final NUL counted).
bool isTooLong(const QString &path)
{
    return encodePath(path).size() >= PATH_MAX;
}

// The entries of one folder, by name without regard to case, then exactly, so that the
// order is the same on every run. Read by their bytes, so a name that is not UTF-8 is kept.
QList<Entry> sortedEntries(const QString &folder)
{
    QList<Entry> entries;
    const QByteArray path = encodePath(folder);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(path.constData()), ::closedir);
    if (!dir)
        return entries;
    while (const dirent *item = ::readdir(dir.get())) {
        if (!std::strcmp(item->d_name, ".") || !std::strcmp(item->d_name, ".."))
            continue;
        // Relative to the open folder, so that an entry whose whole path is too long for the
        // system is still seen.
        struct stat info;
        const bool known = ::fstatat(::dirfd(dir.get()), item->d_name, &info, 0) == 0;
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

// True the first time a real folder is met; links that lead back are passed over.
bool enterOnce(const QString &folder, QSet<QString> *visited)
{
    char *resolved = ::realpath(encodePath(folder).constData(), nullptr);
    if (!resolved)
        return false;
    const QString real = decodePath(QByteArray(resolved));
    std::free(resolved);
    if (visited->contains(real))
        return false;
    visited->insert(real);
    return true;
}

// False when the visitor ended the listing.
bool listFiles(const QString &folder, bool recursive, QStringList *files, QSet<QString> *visited,
               const FolderVisitor &visit)
{
    if (!enterOnce(folder, visited))
        return true;
    if (visit && !visit(folder))
        return false;
    for (const Entry &entry : sortedEntries(folder)) {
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

void countFiles(const QString &folder, const QString &mask, bool recursive, int *count,
                QSet<QString> *visited)
{
    if (!enterOnce(folder, visited))
        return;
    for (const Entry &entry : sortedEntries(folder)) {
        if (!matchesFileMask(entry.fileName(), mask))
            continue;
        if (entry.isDir) {
            if (recursive)
                countFiles(folder + entry.fileName() + u'/', mask, recursive, count, visited);
        } else if (entry.isRegular) {
            ++*count;
        }
    }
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

} // namespace

bool listFilesInFolder(QString folder, bool recursive, QStringList *files,
                       const FolderVisitor &visit)
{
    QSet<QString> visited;
    return listFiles(withSeparator(std::move(folder)), recursive, files, &visited, visit);
}

void countFilesInFolder(QString folder, const QString &mask, bool recursive, int *pnCount)
{
    QSet<QString> visited;
    countFiles(withSeparator(std::move(folder)), mask, recursive, pnCount, &visited);
}

bool matchesFileMask(const QString &name, const QString &mask)
{
    if (matchWildcard(name, mask))
        return true;
    // As on Windows, a trailing ".*" also matches a name without an extension ("*.*" is all).
    return mask.endsWith(QLatin1String(".*")) && !name.contains(u'.')
            && matchWildcard(name, QStringView(mask).chopped(2));
}

void filterAndSortByPrefix(QStringList &files, const QString &prefix)
{
    PathList matching;
    for (const QString &path : std::as_const(files)) {
        QString dir, name, ext;
        splitPath(path, dir, name, ext);
        if (beginsWithPrefix(name, prefix))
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
