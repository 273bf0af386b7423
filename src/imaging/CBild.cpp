/*
 * Loading clears the record first and fills in picture and path only after the header was read, so
 * a failed load leaves nothing of the previous file behind.
 */
#include "imaging/CBild.h"

#include "files/RawPath.h"
#include "framework/IPrompt.h"

bool CBild::LoadFromFile(const QString &strPath, IPrompt *prompt)
{
    m_pImage.reset();
    m_pDisplayBitmap = QImage();
    m_strPath.clear();
    m_listedPath = strPath;

    QString reason;
    std::shared_ptr<const CPicture> picture = CPicture::Open(strPath, &reason);
    if (!picture) {
        // The reason, where there is one beyond "cannot open", is not thrown away.
        if (prompt)
            prompt->show(CannotOpenText(strPath, reason));
        return false;
    }
    m_pImage = std::move(picture);
    m_strPath = strPath;
    return true;
}

QString CBild::CannotOpenText(const QString &strPath, const QString &reason)
{
    // An empty reason adds no line break either, so the message stays one line.
    return QStringLiteral("Kann Datei: ") + displayPath(strPath) + QStringLiteral(" nicht öffnen !")
            + (reason.isEmpty() ? QString() : u'\n' + reason);
}
