#include "imaging/PictureEntry.h"

#include "files/RawPath.h"
#include "framework/Prompt.h"

bool PictureEntry::loadFromFile(const QString &path, Prompt *prompt)
{
    m_file.reset();
    m_thumbnail = QImage();
    m_path.clear();
    m_listedPath = path;

    QString reason;
    std::shared_ptr<const PictureFile> picture = PictureFile::open(path, &reason);
    if (!picture) {
        // The reason, where there is one beyond "cannot open", is not thrown away.
        if (prompt)
            prompt->show(cannotOpenText(path, reason));
        return false;
    }
    m_file = std::move(picture);
    m_path = path;
    return true;
}

QString PictureEntry::cannotOpenText(const QString &path, const QString &reason)
{
    return QStringLiteral("Kann Datei: ") + displayPath(path) + QStringLiteral(" nicht öffnen !")
            + (reason.isEmpty() ? QString() : u'\n' + reason);
}
