/*
 * Loads an entry from its file, words the message for a failed load and gives the picture's size
 * with the user's turns applied.
 */
#include "imaging/PictureEntry.h"

#include "files/RawPath.h"
#include "imaging/QuarterTurns.h"

bool PictureEntry::loadFromFile(const QString &path)
{
    m_file.reset();
    m_path.clear();
    m_listedPath = path;

    PictureOpening opening = PictureFile::open(path);
    // Taken before the check for a file, so that a failed load also returns with its status and
    // reason set.
    m_status = opening.status;
    m_reason = std::move(opening.reason);
    if (!opening.file)
        return false;
    m_file = std::move(opening.file);
    m_path = path;
    return true;
}

QString PictureEntry::cannotOpenText(const QString &path, const QString &reason)
{
    return QStringLiteral("Kann Datei: ") + displayPath(path) + QStringLiteral(" nicht öffnen !")
            + (reason.isEmpty() ? QString() : u'\n' + reason);
}

QSize PictureEntry::shownSize() const
{
    return QuarterTurns::turnedSize(size(), m_quarterTurns);
}
