#include "ErrorText.h"

#include <cerrno>
#include <cstring>

QString errorText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll");
    case EFBIG:
        return QStringLiteral("Die Datei wird zu groß");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case ENOENT:
        return QStringLiteral("Nicht gefunden");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Verzeichnis");
    case EISDIR:
        return QStringLiteral("Dort steht ein Verzeichnis");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case EIO:
        return QStringLiteral("Lese- oder Schreibfehler des Datenträgers");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei ist belegt");
    default:
        return QStringLiteral("Systemfehler %1 (%2)")
                .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
    }
}
