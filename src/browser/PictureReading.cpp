#include "PictureReading.h"

#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "framework/Prompt.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFormat.h"
#include "imaging/PictureList.h"

#include <QFileInfo>

#include <memory>

namespace {

// More paths than this make a message box taller than the screen.
constexpr int namedUnreadableFiles = 20;

// Keeps the message a record gives for a file it cannot read, so that the caller decides
// whether it is shown at once or together with the others.
class MessageKeeper : public Prompt
{
public:
    Button ask(const QString &, Buttons, Button defaultButton, Icon) override
    {
        return defaultButton;
    }
    void show(const QString &text, Icon) override { message = text; }
    QString message;
};

// Reads the file at path into a new record and decides whether it goes into the list: the one
// place where a listed file is kept or left out.
void readFile(const QString &path, PictureList &list, Prompt *prompt, PicturesRead &read)
{
    auto record = std::make_unique<PictureEntry>();
    MessageKeeper keeper;
    ++read.filesRead;
    if (!record->loadFromFile(path, &keeper)) {
        // Folder junk (.DS_Store, Thumbs.db, a README) is left out, so that it cannot stop a
        // run. A damaged picture is kept without a picture: it is still the user's file, and a
        // run must not write over it.
        const bool leftOut = isNoPicture(path);
        read.unreadable.append({path, keeper.message, leftOut});
        if (prompt)
            prompt->show(keeper.message);
        if (leftOut)
            return;
    }
    list.append(record.release());
    read.paths.append(path);
}

} // namespace

QString pictureFolderProblem(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return QStringLiteral("Bitte ein Bilderverzeichnis angeben.");
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Das Bilderverzeichnis \"%1\" gibt es nicht.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("\"%1\" ist kein Verzeichnis.").arg(folder);
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("Das Bilderverzeichnis \"%1\" kann nicht gelesen werden.")
                .arg(folder);
    return QString();
}

PicturesRead readPictures(const QString &folder, bool subfolders, const QString &prefix,
                          PictureList &list, Prompt *prompt, const PictureReadingHooks &hooks)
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
        readFile(paths.at(i), list, prompt, read);
    }
    return read;
}

QString unreadableFilesMessage(const PicturesRead &read)
{
    const int count = int(read.unreadable.size());
    if (count == 0)
        return QString();
    QStringList lines {
            QStringLiteral("Kann %1 von %2 Dateien nicht öffnen:").arg(count).arg(read.filesRead)};
    for (int i = 0; i < qMin(count, namedUnreadableFiles); ++i)
        lines << displayPath(read.unreadable.at(i).path);
    if (count == 1) {
        // The reason follows the record's own first line, "Kann Datei: ... nicht öffnen !".
        const QString &message = read.unreadable.first().message;
        if (const qsizetype reason = message.indexOf(u'\n'); reason >= 0)
            lines << message.mid(reason + 1);
    }
    if (count > namedUnreadableFiles)
        lines << QStringLiteral("... und %1 weitere.").arg(count - namedUnreadableFiles);
    return lines.join(u'\n');
}
