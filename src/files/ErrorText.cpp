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
    case ELOOP:
        return QStringLiteral("Dort steht ein Verweis (symbolischer Link), oder Verweise "
                              "führen im Kreis");
    case ENOEXEC:
        return QStringLiteral("Kein Programm, das dieses System ausführen kann");
    case EEXIST:
        return QStringLiteral("Es gibt sie schon");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
        return QStringLiteral("Nicht genug Speicher");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Kein solches Gerät");
    case EAGAIN:
        return QStringLiteral("Die Datei ist gerade nicht bereit");
    case ESTALE:
        return QStringLiteral("Die Netzwerkfreigabe ist nicht mehr erreichbar");
    case EMLINK:
        return QStringLiteral("Zu viele Verweise");
    case EINVAL:
        return QStringLiteral("Ungültiger Name oder ungültige Angabe");
    case EPIPE:
        return QStringLiteral("Der Empfänger ist nicht mehr da");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung");
    case 0:
        return QStringLiteral("Unbekannter Fehler");
    default:
        return QStringLiteral("Systemfehler %1 (%2)")
                .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
    }
}
