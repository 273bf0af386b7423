#include "ArchiveStep.h"

#include "convert/ConversionTexts.h"
#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/PrivateFolder.h"
#include "files/RawPath.h"
#include "process/ChildProcess.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 7-Zip reads its list file as UTF-8 lines and trims blanks and tabs at their ends: a name
// that does not survive that would silently name another file (the ORG copies end with
// ".jpg" and the settings refuse control characters, so every copy survives).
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

QString copyNotPackedText(const KindJob &job, const QString &name)
{
    return QStringLiteral("%1 ist keine Datei mehr und kann nicht gepackt werden; das Archiv "
                          "wird nicht angelegt.")
            .arg(displayPath(job.m_targetFolder + name));
}

// The names of copies as the list file gives them to 7-Zip, sorted. The archive would pack
// itself and grow on every run, and a temporary file is not the run's: neither is packed.
// Every other name must still be a regular file here, or the archive would not hold the
// run's copies.
Outcome<QList<QByteArray>> filesToPack(int targetFd, const KindJob &job, const QStringList &copies)
{
    QList<QByteArray> names;
    for (const QString &name : copies) {
        if (name == job.m_archiveName || AtomicFile::isTemporaryName(name))
            continue;
        const QByteArray bytes = encodePath(name);
        if (name.contains(u'/') || !fitsListFile(name, bytes) || !isRegularFile(targetFd, bytes))
            return Problem::because(copyNotPackedText(job, name), job.m_targetFolder + name);
        names.append(bytes);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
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

// 7-Zip works in a private folder inside the target, on a new archive; the folder and all in
// it go when this returns.
Outcome<void> zipInTarget(const KindJob &job, const QStringList &copies, int targetFd,
                          ChildStopper *stopper)
{
    const Outcome<QList<QByteArray>> names = filesToPack(targetFd, job, copies);
    if (!names)
        return names.problem();
    const QString archive = job.m_targetFolder + job.m_archiveName;
    PrivateFolder work(targetFd);
    if (!work.isValid())
        return Problem::because(
                QStringLiteral("In %1 kann kein Arbeitsordner angelegt werden: %2")
                        .arg(displayPath(job.m_targetFolder), errorText(work.error())),
                job.m_targetFolder, work.error());
    // 7-Zip starts from nothing: what the archive standing there held (the copies of an
    // earlier, longer run) is not carried over. It is replaced only once the new one is made.
    const QByteArray archiveName = encodePath(job.m_archiveName);
    const QByteArray listName = archiveName == "pack.lst" ? "pack2.lst" : "pack.lst";
    if (!work.writeFile(listName, listFileOf(*names))) {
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

Outcome<void> packArchive(const KindJob &job, const QStringList &copies, ChildStopper *stopper)
{
    const int targetFd = ::open(encodePath(job.m_targetFolder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetFd < 0) {
        const int error = errno;
        return Problem::because(QStringLiteral("%1 kann nicht geöffnet werden: %2")
                                        .arg(displayPath(job.m_targetFolder), errorText(error)),
                                job.m_targetFolder, error);
    }
    Outcome<void> packed = zipInTarget(job, copies, targetFd, stopper);
    ::close(targetFd);
    return packed;
}
