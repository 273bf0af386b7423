#include "ArchiveStep.h"

#include "convert/ConversionTexts.h"
#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/FolderScan.h"
#include "files/PrivateFolder.h"
#include "files/RawPath.h"
#include "process/ChildProcess.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 7-Zip reads its list file as UTF-8 lines and trims blanks and tabs at their ends: a name
// that does not survive that would silently name another file, so it is not packed (the
// ORG copies end with ".jpg" and always survive).
bool fitsListFile(const QString &name, const QByteArray &bytes)
{
    return name.toUtf8() == bytes && !name.contains(u'\n') && !name.contains(u'\r')
            && !name.endsWith(u' ') && !name.endsWith(u'\t');
}

bool isRegularFile(int folderFd, const QByteArray &name)
{
    struct stat status
    {
    };
    return ::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode);
}

// The files of the target folder to pack: the regular files whose names match the ORG stem
// and "*.*", without the archive and without temporary files of the program. A FIFO or a
// device would block 7-Zip for ever, a link would pack what it points at, and the archive
// would pack itself and grow on every run.
QList<QByteArray> filesToPack(int targetFd, const KindJob &job)
{
    QList<QByteArray> names;
    const int listing = ::dup(targetFd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    const QString mask = job.m_originalStem + QLatin1String("*.*");
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        const QString name = QFile::decodeName(bytes);
        if (name == job.m_archiveName || AtomicFile::isTemporaryName(name)
            || !matchesFileMask(name, mask) || !fitsListFile(name, bytes)
            || !isRegularFile(targetFd, bytes))
            continue;
        names.append(bytes);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// "./" keeps 7-Zip from reading a leading quote or blank of a name as syntax; the members
// are still named by the plain file names.
QByteArray listFileOf(const QList<QByteArray> &names)
{
    QByteArray list;
    for (const QByteArray &name : names)
        list += "./" + name + '\n';
    return list;
}

// 7-Zip can say a lot (a line per file); a message box with all of it would grow past the
// screen and hide its button. What went wrong stands at the end.
QString tailForMessage(const QString &output)
{
    constexpr qsizetype kMaxMessage = 2000;
    if (output.size() <= kMaxMessage)
        return output;
    QString tail = output.right(kMaxMessage);
    const qsizetype lineStart = tail.indexOf(u'\n');
    if (lineStart >= 0 && lineStart + 1 < tail.size())
        tail.remove(0, lineStart + 1);
    return QStringLiteral("...\n") + tail;
}

QString zipFailureText(const KindJob &job, const ChildProcess::Result &result)
{
    if (result.error == ChildProcess::stoppedText())
        return QStringLiteral("7-Zip wurde abgebrochen.");
    if (result.startError != 0)
        return QStringLiteral("7-Zip kann nicht gestartet werden: %1: %2")
                .arg(displayPath(job.m_zipProgram), result.error);
    const QString said
            = result.output.trimmed().isEmpty() ? QString() : tailForMessage(result.output);
    if (result.crashSignal != 0)
        return QStringLiteral("7-Zip ist abgestürzt (Signal %1).").arg(result.crashSignal)
                + (said.isEmpty() ? QString() : u'\n' + said);
    if (said.isEmpty())
        return QStringLiteral("7-Zip endete mit dem Code %1.").arg(result.exitCode);
    return said;
}

// 7-Zip works in a private folder inside the target, on a copy of the archive; the folder
// and all in it go when this returns.
Outcome<void> zipInTarget(const KindJob &job, int targetFd, ChildStopper *stopper)
{
    const QString archive = job.m_targetFolder + job.m_archiveName;
    PrivateFolder work(targetFd);
    if (!work.isValid())
        return Problem::because(
                QStringLiteral("In %1 kann kein Arbeitsordner angelegt werden: %2")
                        .arg(displayPath(job.m_targetFolder), errorText(work.error())),
                job.m_targetFolder, work.error());
    // 7-Zip adds to an archive that is there; anything but a regular file under its name is
    // not read, and is replaced by the new archive.
    const QByteArray archiveName = QFile::encodeName(job.m_archiveName);
    if (isRegularFile(targetFd, archiveName) && !work.copyFromParent(archiveName)) {
        const int error = errno;
        return Problem::because(QStringLiteral("%1 kann nicht kopiert werden: %2")
                                        .arg(displayPath(archive), errorText(error)),
                                archive, error);
    }
    const QByteArray listName = archiveName == "pack.lst" ? "pack2.lst" : "pack.lst";
    if (!work.writeFile(listName, listFileOf(filesToPack(targetFd, job)))) {
        const int error = errno;
        return Problem::because(
                QStringLiteral("Die Liste für 7-Zip kann in %1 nicht geschrieben werden: %2")
                        .arg(displayPath(job.m_targetFolder), errorText(error)),
                job.m_targetFolder, error);
    }
    ChildProcess zip;
    zip.program = job.m_zipProgram;
    zip.workingDirectory = job.m_targetFolder;
    zip.stopper = stopper;
    zip.arguments = {QStringLiteral("a"),
                     work.name() + u'/' + job.m_archiveName,
                     u'@' + work.name() + u'/' + QFile::decodeName(listName),
                     QStringLiteral("-scsUTF-8"),
                     QStringLiteral("-spd"),
                     QStringLiteral("-mx5")};
    ChildProcess::Result result = zip.run();
    if (result.ok && !work.moveToParent(archiveName)) {
        result.output
                += QStringLiteral("\n%1 kann nicht angelegt werden.").arg(displayPath(archive));
        result.ok = false;
    }
    if (!result.ok)
        return Problem::because(zipFailureText(job, result), archive, result.startError);
    return {};
}

} // namespace

Outcome<void> packArchive(const KindJob &job, ChildStopper *stopper)
{
    const int targetFd = ::open(encodePath(job.m_targetFolder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetFd < 0) {
        const int error = errno;
        return Problem::because(QStringLiteral("%1 kann nicht geöffnet werden: %2")
                                        .arg(displayPath(job.m_targetFolder), errorText(error)),
                                job.m_targetFolder, error);
    }
    Outcome<void> packed = zipInTarget(job, targetFd, stopper);
    ::close(targetFd);
    return packed;
}
