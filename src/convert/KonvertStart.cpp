#include "KonvertStart.h"

#include "convert/CKonvertRun.h"
#include "convert/CKonvertSettings.h"
#include "convert/CTargetFolder.h"
#include "convert/KonvertTexts.h"
#include "files/CProtectedFiles.h"
#include "framework/IPrompt.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

namespace {

CProtectedFiles sourcesOf(const CBildArray &pictures)
{
    QStringList paths;
    for (int i = 0; i < pictures.size(); ++i) {
        if (const CBild *bild = pictures.at(i))
            paths << bild->m_listedPath;
    }
    return CProtectedFiles(paths);
}

bool refuse(IPrompt &prompt, const QString &message)
{
    prompt.show(message, IPrompt::Warning);
    return false;
}

} // namespace

bool startKonvertRun(CKonvertRun &run, CKonvertSettings &settings, const CBildArray &pictures,
                     const QString &sourceFolder, IPrompt &prompt,
                     const std::function<void(const CKonvertSettings &)> &whenChecked)
{
    QString message;
    if (!settings.Validate(&message))
        return refuse(prompt, message);
    if (whenChecked)
        whenChecked(settings);
    const QString target = settings.m_strTargetDir;
    if (target.isEmpty())
        return refuse(prompt, noTargetFolderText());
    const CProtectedFiles sources = sourcesOf(pictures);
    if (!CTargetFolder::PrepareTargetFolder(target, sourceFolder, sources, prompt))
        return false;
    CTargetFolder::CreateTargetFolder(target, prompt);
    settings[KIND_ZIP].enabled = settings.isKindEnabled(KIND_ZIP);
    if (!run.Start(pictures, settings, sources, &message))
        return refuse(prompt, message);
    return true;
}
