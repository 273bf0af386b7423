/*
 * Builds the German messages for a conversion's refusals and failures from its arguments alone,
 * keeping no state; each path goes through displayPath before it enters a text, so callers pass it
 * as they hold it.
 */
#include "ConversionTexts.h"

#include "files/RawPath.h"

QString noTargetFolderText()
{
    return QStringLiteral("Kein Zielverzeichnis angegeben.");
}

QString sourceClashText(const QString &path)
{
    return QStringLiteral("%1 ist ein Quellbild und wird nicht überschrieben.")
            .arg(displayPath(path));
}

QString notWrittenText(const QString &path, const QString &reason)
{
    // One arg call fills both places, so a "%2" within a file name stays as it is; chained calls
    // would put the reason there.
    return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(displayPath(path), reason);
}

QString pictureNotMadeText(const QString &path)
{
    return QStringLiteral("Das Bild für %1 kann nicht erstellt werden.").arg(displayPath(path));
}

QString targetBusyText(const QString &folder)
{
    return QStringLiteral("Im Verzeichnis \"%1\" läuft schon eine Umwandlung. Bitte warten, "
                          "bis sie fertig ist.")
            .arg(displayPath(folder));
}

QString noPicturesText()
{
    return QStringLiteral("Es sind keine Bilder eingelesen: es gibt nichts umzuwandeln.");
}
