#include "ConversionStart.h"

#include "convert/ConversionRun.h"
#include "convert/ConversionSettings.h"
#include "convert/ConversionTexts.h"
#include "convert/TargetFolder.h"
#include "files/FolderLock.h"
#include "files/ProtectedFiles.h"
#include "framework/Prompt.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

ProtectedFiles sourcesOf(const PictureList &pictures)
{
    QStringList paths;
    for (int i = 0; i < pictures.size(); ++i) {
        if (const PictureEntry *entry = pictures.at(i))
            paths << entry->m_listedPath;
    }
    return ProtectedFiles(paths);
}

bool refuse(Prompt &prompt, const QString &message)
{
    prompt.show(message, Prompt::Icon::Warning);
    return false;
}

} // namespace

bool startConversionRun(ConversionRun &run, ConversionSettings &settings,
                        const PictureList &pictures, const QString &sourceFolder, Prompt &prompt,
                        const std::function<void(const ConversionSettings &)> &whenChecked)
{
    QString message;
    if (!settings.validate(&message))
        return refuse(prompt, message);
    if (whenChecked)
        whenChecked(settings);
    if (settings.m_targetDir.isEmpty())
        return refuse(prompt, noTargetFolderText());
    // Absolute from here on: what is made, locked, asked about and written is one folder,
    // whatever the current folder does meanwhile.
    const QString target = QFileInfo(settings.m_targetDir).absoluteFilePath();
    settings.m_targetDir = target;
    if (pictures.size() == 0)
        return refuse(prompt, noPicturesText());
    // The folder is made first, so that it can be locked before anything is asked or
    // deleted; a run called off at the question takes away the empty folder it made.
    const bool made = !QFileInfo(target).isDir();
    // A folder that cannot be made stops the run here: nothing else is written anywhere.
    if (!TargetFolder::createTargetFolder(target, prompt))
        return false;
    auto lock = std::make_unique<FolderLock>(target);
    if (lock->outcome() == FolderLock::Outcome::Busy)
        return refuse(prompt, targetBusyText(target));
    if (lock->outcome() == FolderLock::Outcome::Locked)
        TargetFolder::removeLeftovers(target);
    const ProtectedFiles sources = sourcesOf(pictures);
    const auto isOutput = [&settings](const QString &name) { return settings.isOutputName(name); };
    if (!TargetFolder::prepareTargetFolder(target, sourceFolder, sources, prompt, isOutput)) {
        if (made)
            QDir().rmdir(target);
        return false;
    }
    settings[Kind::Archive].enabled = settings.isKindEnabled(Kind::Archive);
    run.holdLockUntilEnd(std::move(lock));
    if (!run.start(pictures, settings, sources, &message))
        return refuse(prompt, message);
    return true;
}
