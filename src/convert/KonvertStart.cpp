/*
 * Takes a conversion from the user's settings to a running job, stopping at the first obstacle.
 * Settings and inputs are checked before the disk is touched; only then is the target folder made,
 * locked and prepared. The lock passes to the run, so it outlives this call.
 */
#include "KonvertStart.h"

#include "convert/CKonvertRun.h"
#include "convert/CKonvertSettings.h"
#include "convert/CTargetFolder.h"
#include "convert/KonvertTexts.h"
#include "files/CProtectedFiles.h"
#include "files/FolderLock.h"
#include "framework/IPrompt.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

CProtectedFiles sourcesOf(const CBildArray &pictures)
{
    QStringList paths;
    for (int i = 0; i < pictures.size(); ++i) {
        // A null entry is skipped, so the list can be shorter than pictures.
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
    if (pictures.size() == 0)
        return refuse(prompt, noPicturesText());
    // The folder is made first, so that it can be locked before anything is asked or
    // deleted; a run called off at the question takes away the empty folder it made.
    const bool made = !QFileInfo(target).isDir();
    CTargetFolder::CreateTargetFolder(target, prompt);
    // Only Busy stops the start. Any other outcome goes on, but leftovers are removed only under a
    // lock that is really held.
    auto lock = std::make_unique<FolderLock>(target);
    if (lock->outcome() == FolderLock::Busy)
        return refuse(prompt, targetBusyText(target));
    if (lock->outcome() == FolderLock::Locked)
        CTargetFolder::RemoveLeftovers(target);
    const CProtectedFiles sources = sourcesOf(pictures);
    if (!CTargetFolder::PrepareTargetFolder(target, sourceFolder, sources, prompt)) {
        // rmdir() removes only an empty folder, and made limits it to one that was missing before
        // this call.
        if (made)
            QDir().rmdir(target);
        return false;
    }
    // Written back after whenChecked has run, so the callback sees the ZIP tick as it was before
    // this.
    settings[KIND_ZIP].enabled = settings.isKindEnabled(KIND_ZIP);
    run.holdLockUntilEnd(std::move(lock));
    if (!run.Start(pictures, settings, sources, &message))
        return refuse(prompt, message);
    return true;
}
