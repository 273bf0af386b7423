#include "TargetFolder.h"

#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/RawPath.h"
#include "files/Trash.h"
#include "framework/Prompt.h"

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

namespace {

QString realFolder(const QString &text)
{
    const QFileInfo info(text.isEmpty() ? QStringLiteral("/") : text);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// What "Ja" does with a file that is no link: into the trash, or away for good where the
// folder's file system has none.
enum class Removal { Delete, Trash };

QString questionText(const QString &target, int files, const QString &question)
{
    return QStringLiteral("Im Verzeichnis \"%1\" stehen %2 Dateien.\n")
                   .arg(displayPath(target), QString::number(files))
            + question;
}

QString deleteQuestionText(const QString &target, int files, Removal removal,
                           const QStringList &others)
{
    constexpr int kNamed = 5;
    QString text = questionText(target, files,
                                removal == Removal::Trash
                                        ? QStringLiteral("Sollen diese Dateien gelöscht werden?")
                                        : QStringLiteral("Sollen diese Dateien endgültig gelöscht "
                                                         "werden? (Dieses Dateisystem hat keinen "
                                                         "Papierkorb.)"));
    if (others.isEmpty())
        return text;
    QStringList named;
    for (const QString &name : others.mid(0, kNamed))
        named << displayPath(name);
    text += QStringLiteral("\nDarunter auch: ") + named.join(QStringLiteral(", "));
    if (others.size() > kNamed)
        text += QStringLiteral(" und %1 weitere").arg(others.size() - kNamed);
    return text;
}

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

// Makes every missing level of the absolute path, as mkdir -p does; 0 or the errno of the
// level that failed. The levels that exist are the user's and are taken as they are, links
// included; from the first level made on, each is made in the one opened before and opened
// without following a link, so a link put into a folder of ours meanwhile leads nowhere.
int makeFolderPath(const QString &path)
{
    int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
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
    return error;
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

// Takes away one entry that is no folder; false with the reason when it stays. A link holds
// nothing worth keeping, and one lying in the trash could lead whoever empties it to what it
// points at: it is deleted itself, never trashed.
bool removeEntry(int folder, const char *name, const QString &path, Removal removal, int *trashed,
                 QString *reason)
{
    struct stat status;
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        *reason = errorText(errno);
        return false;
    }
    if (removal == Removal::Trash && !S_ISLNK(status.st_mode)) {
        if (!Trash::moveToTrash(path, reason))
            return false;
        ++*trashed;
        return true;
    }
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return true;
    *reason = errorText(errno);
    return false;
}

bool deleteEntries(const QString &folderPath, bool recursive, const ProtectedFiles &sources,
                   QString *failure, Removal removal = Removal::Delete, int *trashed = nullptr)
{
    int trashedHere = 0;
    if (!trashed)
        trashed = &trashedHere;
    const int folder = openFolder(folderPath);
    if (folder < 0)
        return true; // a folder that cannot be listed has nothing to delete
    bool allDeleted = true;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    forEachEntry(folder, [&](const char *name, bool isFolder) {
        const QString path = prefix + decodePath(QByteArray(name));
        if (isOurs(name))
            return;
        QString reason;
        if (isFolder) {
            if (recursive && !deleteEntries(path, recursive, sources, failure, removal, trashed))
                allDeleted = false;
        } else if (!sources.contains(path)
                   && !removeEntry(folder, name, path, removal, trashed, &reason)) {
            if (allDeleted && failure && failure->isEmpty())
                *failure = (removal == Removal::Trash
                                    ? QStringLiteral("%1 kann nicht in den Papierkorb verschoben "
                                                     "werden: %2")
                                    : QStringLiteral("%1 kann nicht gelöscht werden: %2"))
                                   .arg(displayPath(path), reason);
            allDeleted = false;
        }
    });
    ::close(folder);
    return allDeleted;
}

// The names of the files that Yes takes away and that the run would not write itself, in
// name order: what the question warns about.
QStringList otherFiles(const QString &folderPath, const ProtectedFiles &sources,
                       const TargetFolder::OutputNameTest &isOutput)
{
    QStringList names;
    const int folder = openFolder(folderPath);
    if (folder < 0)
        return names;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    forEachEntry(folder, [&](const char *raw, bool isFolder) {
        const QString name = decodePath(QByteArray(raw));
        if (!isFolder && !isOurs(raw) && !sources.contains(prefix + name)
            && !(isOutput && isOutput(name)))
            names << name;
    });
    ::close(folder);
    names.sort();
    return names;
}

} // namespace

bool TargetFolder::isSameFolder(const QString &a, const QString &b)
{
    return realFolder(a) == realFolder(b);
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

bool TargetFolder::prepareTargetFolder(const QString &target, const QString &sourceDir,
                                       const ProtectedFiles &sources, Prompt &prompt,
                                       const OutputNameTest &isOutput)
{
    const int files = countFiles(target);
    // An empty folder leaves nothing to decide: no question that only keeps the user waiting.
    if (files == 0)
        return true;
    if (isSameFolder(target, sourceDir)) {
        return prompt.ask(questionText(target, files,
                                       QStringLiteral("Sollen diese Dateien überschieben werden?")),
                          Prompt::Button::Yes | Prompt::Button::No, Prompt::Button::No)
                == Prompt::Button::Yes;
    }
    // Decided before asking, so that the question says what Yes will do.
    const QString trash = Trash::folderFor(target);
    const Removal removal = trash.isEmpty() ? Removal::Delete : Removal::Trash;
    const Prompt::Button answer = prompt.ask(
            deleteQuestionText(target, files, removal, otherFiles(target, sources, isOutput)),
            Prompt::Button::Yes | Prompt::Button::No | Prompt::Button::Cancel, Prompt::Button::No);
    if (answer == Prompt::Button::Cancel)
        return false;
    if (answer != Prompt::Button::Yes)
        return true;
    QString failure;
    int trashed = 0;
    const bool allGone = deleteEntries(target, false, sources, &failure, removal, &trashed);
    if (trashed > 0)
        prompt.note(QStringLiteral("In den Papierkorb verschoben: %1 (%2)")
                            .arg(trashed == 1 ? QStringLiteral("1 Datei")
                                              : QStringLiteral("%1 Dateien").arg(trashed),
                                 displayPath(trash + QLatin1String("/files"))));
    if (!allGone) {
        prompt.show((removal == Removal::Trash
                             ? QStringLiteral("Nicht alle Dateien konnten in den Papierkorb "
                                              "verschoben werden.\n")
                             : QStringLiteral("Nicht alle Dateien konnten gelöscht werden.\n"))
                    + failure);
        return false;
    }
    return true;
}

bool TargetFolder::deleteFilesInFolder(QString folder, bool recursive,
                                       const ProtectedFiles &sources, QString *failure)
{
    return deleteEntries(folder, recursive, sources, failure);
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

bool TargetFolder::createTargetFolder(const QString &target, Prompt &prompt)
{
    const int error = makeFolderPath(QFileInfo(target).absoluteFilePath());
    if (error == 0)
        return true;
    prompt.show(QStringLiteral("Verzeichnis: %1 kann nicht angelegt werden: %2.")
                        .arg(displayPath(target), errorText(error)));
    return false;
}
