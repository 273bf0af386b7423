#include "PictureReading.h"

#include "files/FolderScan.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QFileInfo>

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
    for (int i = 0; i < count; ++i) {
        auto *record = new CBild;
        if (progress)
            progress(paths.at(i), i + 1, count);
        record->LoadFromFile(paths.at(i), &prompt);
        list.append(record);
    }
    return paths;
}
