/*
 * Walks the dropped URLs in their order and returns at the first that exists locally, so later
 * ones have no say.
 */
#include "DroppedFolder.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString droppedFolder(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    return QString();
}
