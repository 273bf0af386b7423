#include "PictureReading.h"

#include "files/CanonicalFolder.h"
#include "files/FolderScan.h"
#include "files/NumberText.h"
#include "files/RawPath.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QHash>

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

// The folder part of a listed path, without its last separator.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// How the note names the target: its path below the picture folder, or the picture folder's
// own name when the target is that folder.
QString shownOutputFolder(const QString &target, const QString &folder)
{
    const QString base = canonicalFolder(folder);
    if (target != base && target.startsWith(base))
        return displayPath(target.mid(base.endsWith(u'/') ? base.size() : base.size() + 1));
    const qsizetype slash = target.lastIndexOf(u'/');
    return displayPath(slash >= 0 && slash + 1 < target.size() ? target.mid(slash + 1) : target);
}

// Takes our own outputs out of paths (see readPictures). A listed folder is compared by its
// canonical form, each folder once, so a link into the target cannot smuggle them back in.
void leaveOutOutputs(QStringList &paths, const QString &folder, const OwnOutputs &outputs,
                     PicturesRead &read)
{
    const QString target = outputs.targetInside(folder);
    if (target.isEmpty())
        return;
    QHash<QString, bool> isTarget;
    const auto ours = [&](const QString &path) {
        const QString parent = folderOf(path);
        auto known = isTarget.constFind(parent);
        if (known == isTarget.constEnd())
            known = isTarget.insert(parent, canonicalFolder(parent) == target);
        return *known && outputs.isOutputName(path.mid(parent.size() + 1));
    };
    read.outputsLeftOut = int(paths.removeIf(ours));
    if (read.outputsLeftOut > 0)
        read.outputFolder = shownOutputFolder(target, folder);
}

// Whether path names a regular file, through a link as the reading opens it; nothing is
// opened, so a pipe cannot block here.
bool isRegularFile(const QString &path)
{
    struct stat info;
    return ::stat(encodePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Leaves one file of each RAW+JPEG pair out of paths, as rawPairs says (see readPictures).
// Only regular files pair: a pipe or a dangling link is read, or left out, as it would be
// alone, and the real file beside it stays.
void leaveOutPairPartners(QStringList &paths, RawPairs rawPairs, PicturesRead &read)
{
    read.rawPairs = rawPairs;
    RawPairing pairing = applyRawPairs(paths, rawPairs, isRegularFile);
    paths = std::move(pairing.kept);
    read.pairsLeftOut = std::move(pairing.leftOut);
}

} // namespace

QString PicturesRead::pairsLeftOutNote() const
{
    const int count = int(pairsLeftOut.size());
    if (count == 0)
        return QString();
    // The owner's gender and number choose the pronoun: a RAW-Datei beside "ihrem" JPEG, a
    // JPEG beside "seiner" raw.
    if (rawPairs == RawPairs::Raw)
        return count == 1
                ? QStringLiteral("1 JPEG neben seiner RAW-Datei wird nicht eingelesen.")
                : QStringLiteral("%1 JPEGs neben ihrer RAW-Datei werden nicht eingelesen.")
                          .arg(count);
    return count == 1
            ? QStringLiteral("1 RAW-Datei neben ihrem JPEG wird nicht eingelesen.")
            : QStringLiteral("%1 RAW-Dateien neben ihrem JPEG werden nicht eingelesen.").arg(count);
}

QString PicturesRead::leftOutNote() const
{
    QStringList notes {outputsLeftOutNote(), pairsLeftOutNote()};
    notes.removeAll(QString());
    return notes.join(u' ');
}

QString PicturesRead::outputsLeftOutNote() const
{
    if (outputsLeftOut == 0)
        return QString();
    if (outputsLeftOut == 1)
        return QStringLiteral("1 Ausgabe in „%1“ wird nicht eingelesen.").arg(outputFolder);
    return QStringLiteral("%1 Ausgaben in „%2“ werden nicht eingelesen.")
            .arg(QString::number(outputsLeftOut), outputFolder);
}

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
                          PictureList &list, const PictureReadingHooks &hooks,
                          const OwnOutputs &outputs, RawPairs rawPairs)
{
    auto stopRequested = [&hooks] { return hooks.stopRequested && hooks.stopRequested(); };
    PicturesRead read;
    QStringList paths = listPictureFiles(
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
    leaveOutOutputs(paths, folder, outputs, read);
    leaveOutPairPartners(paths, rawPairs, read);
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
