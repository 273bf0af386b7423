/*
 * Turns error codes into short German texts for the user, from errno numbers and from the codes of
 * Qt's files, image readers and image writers. The errno version is the base: the file version
 * hands over to it when an errno is known or when a folder was opened as a file, and the image
 * reader version uses it for a file that is not there. The functions keep no state of their own,
 * and each switch ends in a default, so every code gives some text.
 */
#include "ErrorText.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString errorText(int error)
{
    switch (error) {
    // A used-up quota (EDQUOT) reads the same as a full disk, since for the user the outcome is
    // the same: nothing more can be written.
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
    // Linux gives ELOOP both for links that lead in a circle and for an open with O_NOFOLLOW that
    // meets a link, so the text has to name both.
    case ELOOP:
        return QStringLiteral("Dort steht ein Verweis (symbolischer Link), oder Verweise "
                              "führen im Kreis");
    // Comes from starting a program, not from reading or writing: the file is there but has no
    // format the system can run.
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
    // Stands for a failure whose cause is not known. Without this case 0 would reach the default,
    // where the system's text for it speaks of success.
    case 0:
        return QStringLiteral("Unbekannter Fehler");
    default:
        // Both values go into one arg call, so a percent sign in the system's text is not taken
        // for a placeholder. EPROTO, 71 on Linux, has no case above and gives "Systemfehler 71
        // (...)" with the system's own text, in the language of the process's locale, in the
        // brackets.
        return QStringLiteral("Systemfehler %1 (%2)")
                .arg(QString::number(error), QString::fromLocal8Bit(std::strerror(error)));
    }
}

namespace {

// The fallback when no errno is known, so these texts name the operation that failed rather than
// its cause.
QString fileErrorMeaning(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ReadError:
        return QStringLiteral("Die Datei kann nicht gelesen werden");
    case QFileDevice::WriteError:
        return QStringLiteral("Die Datei kann nicht geschrieben werden");
    case QFileDevice::ResourceError:
        return QStringLiteral("Nicht genug Speicher oder zu viele offene Dateien");
    case QFileDevice::OpenError:
        return QStringLiteral("Die Datei kann nicht geöffnet werden");
    case QFileDevice::AbortError:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Zeitüberschreitung");
    case QFileDevice::RemoveError:
        return QStringLiteral("Die Datei kann nicht entfernt werden");
    case QFileDevice::RenameError:
        return QStringLiteral("Die Datei kann nicht umbenannt werden");
    case QFileDevice::PositionError:
        return QStringLiteral("In der Datei kann nicht an die gesuchte Stelle gesprungen werden");
    case QFileDevice::ResizeError:
        return QStringLiteral("Die Größe der Datei kann nicht geändert werden");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Kein Zugriff auf die Datei");
    case QFileDevice::CopyError:
        return QStringLiteral("Die Datei kann nicht kopiert werden");
    default: // NoError, FatalError, UnspecifiedError
        return QStringLiteral("Unbekannter Fehler beim Zugriff auf die Datei");
    }
}

} // namespace

QString errorText(const QFileDevice &file, int errnoAfterFailure)
{
    // An errno says more than Qt's code, which may only tell that opening failed: EACCES gives
    // "Keine Berechtigung" instead of "Die Datei kann nicht geöffnet werden". The caller has to
    // save errno right after the failure, before another call changes it; the default 0 leads on
    // to Qt's code.
    if (errnoAfterFailure != 0)
        return errorText(errnoAfterFailure);
    // Qt refuses a folder itself, with no errno behind it.
    if (file.error() == QFileDevice::OpenError && !file.fileName().isEmpty()
        && QFileInfo(file.fileName()).isDir())
        return errorText(EISDIR);
    return fileErrorMeaning(file.error());
}

QString errorText(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
        return errorText(ENOENT);
    case QImageReader::DeviceError:
        return QStringLiteral("Die Bilddaten können nicht gelesen werden");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("Kein Bildformat, das Pixwand liest");
    case QImageReader::InvalidDataError:
        return QStringLiteral("Die Datei ist beschädigt: die Bilddaten sind ungültig");
    // Also takes the reader's unknown error, so a picture that fails without a stated reason is
    // reported as damaged.
    default:
        return QStringLiteral("Die Datei ist beschädigt: das Bild kann nicht gelesen werden");
    }
}

QString errorText(QImageWriter::ImageWriterError error)
{
    switch (error) {
    case QImageWriter::DeviceError:
        return QStringLiteral("Die Bilddaten können nicht geschrieben werden");
    case QImageWriter::UnsupportedFormatError:
        return QStringLiteral("Dieses Bildformat kann Pixwand nicht schreiben");
    case QImageWriter::InvalidImageError:
        return QStringLiteral("Das Bild ist leer oder ungültig");
    // Covers the writer's unknown error, where nothing more exact can be said.
    default:
        return QStringLiteral("Das Bild kann nicht geschrieben werden");
    }
}
