#include "ConversionStart.h"

#include "convert/ConversionRun.h"
#include "convert/ConversionTexts.h"
#include "files/FolderLock.h"
#include "files/ProtectedFiles.h"
#include "files/RawPath.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QFileInfo>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// By the folder's own bytes, as a name that is not UTF-8 is another folder to Qt.
bool isFolder(const QString &path)
{
    struct stat info;
    return ::stat(encodePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

ProtectedFiles sourcesOf(const PictureList &pictures)
{
    QStringList paths;
    for (int i = 0; i < pictures.size(); ++i) {
        if (const PictureEntry *entry = pictures.at(i))
            paths << entry->m_listedPath;
    }
    return ProtectedFiles(paths);
}

} // namespace

Outcome<ClearedFiles> startConversionRun(ConversionRun &run, ConversionPlan plan,
                                         const PictureList &pictures, const QString &sourceFolder,
                                         const ExistingFilesQuestion &ask)
{
    if (plan.settings().m_targetFolder.isEmpty())
        return Problem::because(noTargetFolderText());
    // Absolute from here on: what is made, locked, asked about and written is one folder,
    // whatever the current folder does meanwhile.
    const QString target = QFileInfo(plan.settings().m_targetFolder).absoluteFilePath();
    if (pictures.size() == 0)
        return Problem::because(noPicturesText());
    if (const Outcome<void> fits = plan.setTargetFolder(target); !fits)
        return fits.problem();
    // The folder is made first, so that it can be locked before anything is asked or
    // deleted; a run called off at the question takes away the empty folder it made.
    const bool made = !isFolder(target);
    // A folder that cannot be made stops the run here: nothing else is written anywhere.
    if (const Outcome<void> created = TargetFolder::createTargetFolder(target); !created)
        return created.problem();
    auto lock = std::make_unique<FolderLock>(target);
    if (lock->state() == FolderLock::State::Busy)
        return Problem::because(targetBusyText(target), target);
    if (lock->state() == FolderLock::State::Locked)
        TargetFolder::removeLeftovers(target);
    const ProtectedFiles sources = sourcesOf(pictures);
    const ConversionSettings &settings = plan.settings();
    const auto isOutput = [&settings](const QString &name) { return settings.isOutputName(name); };
    Outcome<ClearedFiles> cleared
            = TargetFolder::prepareTargetFolder(target, sourceFolder, sources, ask, isOutput);
    if (!cleared) {
        if (made)
            ::rmdir(encodePath(target).constData());
        return cleared;
    }
    run.holdLockUntilEnd(std::move(lock));
    if (const Outcome<void> started = run.start(pictures, plan, sources); !started)
        return started.problem();
    return cleared;
}
