#include "TargetFolder.h"

#include "convert/ConversionSettings.h"
#include "files/AtomicFile.h"
#include "files/CanonicalFolder.h"
#include "files/RawPath.h"
#include "files/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

QString realFolder(const QString &text)
{
    return canonicalFolder(text.isEmpty() ? QStringLiteral("/") : text);
}

// What "Ja" does with a file that is no link: into the trash, or away for good where no trash
// can take it and the user said so.
enum class Removal { Delete, Trash };

// Calls visit for every entry of the open folder fd with its raw name and whether it is a
// real folder; a link is never followed, so a link to a folder counts as a file.
void forEachEntry(int folder, const std::function<void(const char *name, bool isFolder)> &visit)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(dir.get())) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        struct stat info;
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        visit(entry->d_name, S_ISDIR(info.st_mode));
    }
}

// Makes every missing level of the absolute path, as mkdir -p does; the Problem carries the
// errno of the level that failed. The levels that exist are the user's and are taken as they are,
// links included; from the first level made on, each is made in the one opened before and opened
// without following a link, so a link put into a folder of ours meanwhile leads nowhere.
Outcome<void> makeFolderPath(const QString &path)
{
    int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Problem::fromErrno(errno, path);
    bool made = false;
    int error = 0;
    for (const QString &level : path.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray name = encodePath(level);
        const int noFollow = made ? O_NOFOLLOW : 0;
        int next
                = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(folder, name.constData(), 0777) != 0 && errno != EEXIST) {
                error = errno;
                break;
            }
            made = true;
            next = ::openat(folder, name.constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (next < 0) {
            error = errno;
            struct stat status;
            // The kernel says ENOTDIR for a link where a folder of ours is to be.
            if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode))
                error = ELOOP;
            break;
        }
        ::close(folder);
        folder = next;
    }
    ::close(folder);
    if (error != 0)
        return Problem::fromErrno(error, path);
    return {};
}

int openFolder(const QString &folder)
{
    return ::open(encodePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool isOurs(const char *name)
{
    return AtomicFile::isTemporaryName(QFile::decodeName(name));
}

// Removes a folder of ours and all in it, entering real folders only.
void removeTree(int parent, const char *name)
{
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        forEachEntry(folder, [folder](const char *entry, bool isFolder) {
            if (isFolder)
                removeTree(folder, entry);
            else
                ::unlinkat(folder, entry, 0);
        });
        ::close(folder);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Takes away one entry that is no folder; the Problem when it stays. A link holds nothing
// worth keeping, and one lying in the trash could lead whoever empties it to what it points
// at: it is deleted itself, never trashed. Whether the entry went into the trash (else it was
// deleted or already gone).
Outcome<bool> removeEntry(int folder, const char *name, const QString &folderPath,
                          const QString &path, Removal removal)
{
    struct stat status;
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        return Problem::fromErrno(errno, path);
    }
    if (removal == Removal::Trash && !S_ISLNK(status.st_mode)) {
        if (const Outcome<void> trashed = Trash::moveToTrash(folder, QByteArray(name), folderPath);
            !trashed)
            return trashed.problem();
        return true;
    }
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return false;
    return Problem::fromErrno(errno, path);
}

// What the first file that stayed says, for the message after the question.
Problem stayedProblem(const Problem &cause, Removal removal)
{
    const QString sentence = removal == Removal::Trash
            ? QStringLiteral("%1 kann nicht in den Papierkorb verschoben werden: %2")
            : QStringLiteral("%1 kann nicht gelöscht werden: %2");
    const QString head = removal == Removal::Trash
            ? QStringLiteral("Nicht alle Dateien konnten in den Papierkorb verschoben werden.\n")
            : QStringLiteral("Nicht alle Dateien konnten gelöscht werden.\n");
    return Problem::because(head + sentence.arg(displayPath(cause.path), cause.reason), cause.path,
                            cause.error);
}

// Takes away every file directly in the folder but sources and our temporary files; every
// one is tried, and the first that stayed is the Problem.
Outcome<ClearedFiles> deleteEntries(const QString &folderPath, const ProtectedFiles &sources,
                                    Removal removal, ClearedFiles cleared)
{
    const int folder = openFolder(folderPath);
    if (folder < 0)
        return cleared; // a folder that cannot be listed has nothing to delete
    std::optional<Problem> firstStayed;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    forEachEntry(folder, [&](const char *name, bool isFolder) {
        const QString path = prefix + decodePath(QByteArray(name));
        if (isFolder || isOurs(name) || sources.contains(path))
            return;
        const Outcome<bool> removed = removeEntry(folder, name, folderPath, path, removal);
        if (removed && *removed)
            ++cleared.trashed;
        if (!removed && !firstStayed)
            firstStayed = stayedProblem(removed.problem(), removal);
    });
    ::close(folder);
    if (firstStayed)
        return *firstStayed;
    return cleared;
}

// The links among the files that Yes takes away: they are deleted themselves, never trashed.
int countLinks(const QString &folderPath, const ProtectedFiles &sources)
{
    const int folder = openFolder(folderPath);
    if (folder < 0)
        return 0;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    int links = 0;
    forEachEntry(folder, [&](const char *name, bool isFolder) {
        struct stat status;
        if (!isFolder && !isOurs(name) && !sources.contains(prefix + decodePath(QByteArray(name)))
            && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode))
            ++links;
    });
    ::close(folder);
    return links;
}

QString fileCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(count);
}

// The names of the files that Yes takes away and that the run would not write itself, in
// name order, the gallery page first: what the question warns about. The page is no output
// of a run, whatever isOutput says (reading leaves it out with our outputs), and its heading
// was typed by hand, so it is named even among many others.
QStringList otherFiles(const QString &folderPath, const ProtectedFiles &sources,
                       const TargetFolder::OutputNameTest &isOutput)
{
    QStringList names;
    const int folder = openFolder(folderPath);
    if (folder < 0)
        return names;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    const QString page = QString::fromUtf16(kGalleryPageName);
    forEachEntry(folder, [&](const char *raw, bool isFolder) {
        const QString name = decodePath(QByteArray(raw));
        if (!isFolder && !isOurs(raw) && !sources.contains(prefix + name)
            && (name == page || !(isOutput && isOutput(name))))
            names << name;
    });
    ::close(folder);
    names.sort();
    if (names.removeOne(page))
        names.prepend(page);
    return names;
}

} // namespace

QString ClearedFiles::trashNote() const
{
    if (trashed == 0)
        return QString();
    return QStringLiteral("In den Papierkorb verschoben: %1 (%2)")
            .arg(fileCountText(trashed), displayPath(trash + QLatin1String("/files")));
}

QString ClearedFiles::trashedText() const
{
    if (trashed == 0)
        return QString();
    return QStringLiteral("%1 in den Papierkorb verschoben.").arg(fileCountText(trashed));
}

bool TargetFolder::isSourceFolder(const QString &target, const QString &sourceFolder)
{
    return realFolder(target) == realFolder(sourceFolder);
}

int TargetFolder::countFiles(const QString &folder)
{
    const int folderFd = openFolder(folder);
    if (folderFd < 0)
        return 0;
    int count = 0;
    forEachEntry(folderFd, [&count](const char *name, bool isFolder) {
        if (!isFolder && !isOurs(name))
            ++count;
    });
    ::close(folderFd);
    return count;
}

Outcome<ClearedFiles> TargetFolder::prepareTargetFolder(const QString &target,
                                                        const QString &sourceFolder,
                                                        const ProtectedFiles &sources,
                                                        const ExistingFilesQuestion &ask,
                                                        const OutputNameTest &isOutput)
{
    ExistingFiles existing;
    existing.target = target;
    existing.count = countFiles(target);
    // An empty folder leaves nothing to decide: no question that only keeps the user waiting.
    if (existing.count == 0)
        return ClearedFiles();
    existing.sourceFolder = isSourceFolder(target, sourceFolder);
    // Decided before asking, so that the question says what Delete will do.
    ClearedFiles cleared;
    if (!existing.sourceFolder) {
        const Outcome<QString> trash = Trash::folderFor(target);
        cleared.trash = trash.valueOr(QString());
        existing.noTrash = trash.reason();
        existing.others = otherFiles(target, sources, isOutput);
        existing.links = countLinks(target, sources);
    }
    const ExistingFilesAnswer answer = ask(existing);
    if (answer == ExistingFilesAnswer::CallOff
        || (existing.sourceFolder && answer != ExistingFilesAnswer::Keep))
        return Problem::because(QString(), target); // called off: nothing to show
    if (answer == ExistingFilesAnswer::Keep)
        return cleared;
    if (existing.noTrash.isEmpty())
        return deleteEntries(target, sources, Removal::Trash, cleared);
    // Nothing goes for good unless the user said so knowing that there is no trash.
    if (answer != ExistingFilesAnswer::Purge)
        return Problem::because(existing.noTrashRefusal(), target);
    return deleteEntries(target, sources, Removal::Delete, cleared);
}

void TargetFolder::removeLeftovers(const QString &folder)
{
    const int folderFd = openFolder(folder);
    if (folderFd < 0)
        return;
    forEachEntry(folderFd, [folderFd](const char *name, bool isFolder) {
        if (!isOurs(name))
            return;
        if (isFolder)
            removeTree(folderFd, name);
        else
            ::unlinkat(folderFd, name, 0);
    });
    ::close(folderFd);
}

Outcome<void> TargetFolder::createTargetFolder(const QString &target)
{
    const Outcome<void> made = makeFolderPath(QFileInfo(target).absoluteFilePath());
    if (made)
        return {};
    return Problem::because(QStringLiteral("Verzeichnis: %1 kann nicht angelegt werden: %2.")
                                    .arg(displayPath(target), made.reason()),
                            target, made.problem().error);
}
