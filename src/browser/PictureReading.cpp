#include "PictureReading.h"

#include "files/FolderScan.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"
#include "imaging/PictureFormat.h"

#include <QFileInfo>

#include <memory>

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

QStringList readPictures(const QString &folder, bool subfolders, const QString &prefix,
                         CBildArray &list, IPrompt &prompt, const PictureReadingProgress &progress)
{
    const QStringList paths = ListPictureFiles(folder, subfolders, prefix);
    const int count = int(paths.size());
    list.reserve(list.size() + count);
    QStringList read;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<CBild>();
        if (progress)
            progress(paths.at(i), i + 1, count);
        // Folder junk (.DS_Store, Thumbs.db, a README) is reported and left out, so that it
        // cannot stop a run; a damaged picture keeps its place.
        if (!record->LoadFromFile(paths.at(i), &prompt) && isNoPicture(paths.at(i)))
            continue;
        list.append(record.release());
        read << paths.at(i);
    }
    return read;
}
