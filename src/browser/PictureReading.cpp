#include "PictureReading.h"

#include "files/FolderScan.h"
#include "files/NumberText.h"
#include "files/RawPath.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// More paths than this make a message box taller than the screen.
constexpr int namedUnreadableFiles = 20;

// Reads the file at path into a new entry and decides whether it goes into the list: the one
// place where a listed file is kept or left out.
void readFile(const QString &path, PictureList &list, const PictureReadingHooks &hooks,
              PicturesRead &read)
{
    auto entry = std::make_unique<PictureEntry>();
    ++read.filesRead;
    if (!entry->loadFromFile(path)) {
        read.unreadable.append({path, entry->m_status, entry->m_reason});
        const UnreadableFile &unreadable = read.unreadable.constLast();
        if (hooks.unreadable)
            hooks.unreadable(unreadable);
        // Folder junk (.DS_Store, Thumbs.db, a README) is left out, so that it cannot stop a
        // run. A damaged picture is kept without a picture: it is still the user's file, and a
        // run must not write over it.
        if (unreadable.leftOut())
            return;
    }
    list.append(entry.release());
    read.paths.append(path);
}

} // namespace

QString UnreadableFile::message() const
{
    return PictureEntry::cannotOpenText(path, reason);
}

Outcome<void> checkPictureFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return Problem::because(QStringLiteral("Bitte ein Bilderverzeichnis angeben."));
    // By its own bytes: a folder named in Latin-1 is another folder to Qt (see RawPath).
    const QByteArray bytes = encodePath(folder);
    const QString shown = displayPath(folder);
    struct stat info;
    if (::stat(bytes.constData(), &info) != 0)
        return Problem::because(
                QStringLiteral("Das Bilderverzeichnis \"%1\" gibt es nicht.").arg(shown), folder);
    if (!S_ISDIR(info.st_mode))
        return Problem::because(QStringLiteral("\"%1\" ist kein Verzeichnis.").arg(shown), folder);
    if (::access(bytes.constData(), R_OK | X_OK) != 0)
        return Problem::because(
                QStringLiteral("Das Bilderverzeichnis \"%1\" kann nicht gelesen werden.")
                        .arg(shown),
                folder);
    return {};
}

PicturesRead readPictures(const QString &folder, bool subfolders, const QString &prefix,
                          PictureList &list, const PictureReadingHooks &hooks)
{
    auto stopRequested = [&hooks] { return hooks.stopRequested && hooks.stopRequested(); };
    PicturesRead read;
    const QStringList paths = listPictureFiles(
            folder, subfolders, prefix,
            [&](const QString &listed) {
                if (stopRequested())
                    return false;
                if (hooks.listing)
                    hooks.listing(listed);
                return true;
            },
            &read.listingComplete);
    if (!read.listingComplete) {
        read.stopped = true;
        return read;
    }
    read.listed = int(paths.size());
    list.reserve(list.size() + read.listed);
    for (int i = 0; i < read.listed; ++i) {
        if (stopRequested()) {
            read.stopped = true;
            break;
        }
        if (hooks.progress)
            hooks.progress(paths.at(i), i + 1, read.listed);
        readFile(paths.at(i), list, hooks, read);
    }
    return read;
}

QString unreadableFilesMessage(const PicturesRead &read)
{
    const int count = int(read.unreadable.size());
    if (count == 0)
        return QString();
    QStringList lines {QStringLiteral("Kann %1 von %2 nicht öffnen:")
                               .arg(QString::number(count),
                                    countText(read.filesRead, QStringLiteral("Datei"),
                                              QStringLiteral("Dateien")))};
    for (int i = 0; i < qMin(count, namedUnreadableFiles); ++i)
        lines << displayPath(read.unreadable.at(i).path);
    // One file alone is named with its reason, as the command line tells it.
    if (count == 1 && !read.unreadable.first().reason.isEmpty())
        lines << read.unreadable.first().reason;
    if (count > namedUnreadableFiles)
        lines << QStringLiteral("... und %1 weitere.").arg(count - namedUnreadableFiles);
    return lines.join(u'\n');
}
