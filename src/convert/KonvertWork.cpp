#include "KonvertWork.h"

#include "convert/KonvertTexts.h"
#include "files/CAtomicFile.h"
#include "files/CProtectedFiles.h"
#include "files/ErrorText.h"
#include "files/FolderScan.h"
#include "files/PrivateFolder.h"
#include "files/RawPath.h"
#include "imaging/CPicture.h"
#include "imaging/ImageOps.h"
#include "process/CMyCreateProcessWithStdHandle.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QSize decodeSizeFor(const KonvertJob &job, QSize pictureSize)
{
    return job.isSquare() ? DecodeSizeForSquare(pictureSize, job.m_rcBox)
                          : DecodeSizeFor(pictureSize, job.m_rcBox, job.m_nPercent);
}

// The smallest decode that serves every JPEG job; empty when none needs pixels.
QSize decodeSizeFor(const QList<const KonvertJob *> &jobs, QSize pictureSize)
{
    QSize size;
    for (const KonvertJob *job : jobs) {
        if (job->isJpeg())
            size = size.expandedTo(decodeSizeFor(*job, pictureSize));
    }
    return size;
}

qint64 pixelBytes(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

// The jobs' indices, those needing the largest decode first, so that each output can be
// scaled from the smallest image already made that still serves it.
QList<qsizetype> largestFirst(const QList<const KonvertJob *> &jobs, QSize pictureSize)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < jobs.size(); ++i)
        order.append(i);
    auto area = [&](qsizetype i) {
        const QSize size = jobs[i]->isJpeg() ? decodeSizeFor(*jobs[i], pictureSize) : QSize();
        return size.isValid() ? qint64(size.width()) * size.height() : 0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return area(a) > area(b); });
    return order;
}

// The smallest image of the whole picture that is at least needed in both directions.
QImage sourceFor(const QList<QImage> &scaledSources, QSize needed)
{
    const QImage *best = &scaledSources.first();
    for (const QImage &image : scaledSources) {
        if (image.width() >= needed.width() && image.height() >= needed.height()
            && qint64(image.width()) * image.height() < qint64(best->width()) * best->height())
            best = &image;
    }
    return *best;
}

// Writes the JPEG of job from an image of the whole picture. A fitted or scaled bitmap
// shows the whole picture too, so it joins the sources of the smaller outputs: scaling 12
// megapixels down once, not once per output, is most of the run's speed.
KonvertOutcome makeJpeg(const KonvertJob &job, const QImage &decoded, QSize pictureSize,
                        const QString &path, QList<QImage> *scaledSources)
{
    KonvertOutcome outcome {job.m_nKind, false, QString()};
    const QImage bitmap = job.isSquare()
            ? CreateSquareBitmap(decoded, pictureSize, job.m_rcBox)
            : CreateScaledBitmap(decoded, pictureSize, job.m_rcBox, job.m_nPercent);
    if (bitmap.isNull()) {
        outcome.m_strMessage = pictureNotMadeText(path);
        return outcome;
    }
    if (!job.isSquare())
        scaledSources->append(bitmap);
    QString error;
    QByteArray bytes;
    const JpegCoding coding = job.m_progressive ? JpegCoding::Progressive : JpegCoding::Baseline;
    if (!EncodeJpeg(bitmap, job.m_nQuality, &bytes, &error, coding)) {
        outcome.m_strMessage = notWrittenText(path, error);
        return outcome;
    }
    const CAtomicFile::Result staged = CAtomicFile::Stage(path, bytes, &outcome.m_staged);
    outcome.m_bOk = staged.ok;
    if (!staged.ok)
        outcome.m_strMessage = notWrittenText(path, errorText(staged.error));
    return outcome;
}

KonvertOutcome copyOriginal(const KonvertJob &job, const KonvertSource &source, const QString &path)
{
    KonvertOutcome outcome {job.m_nKind, false, QString()};
    const CAtomicFile::Result result
            = CAtomicFile::StageCopy(source.m_strPath, path, &outcome.m_staged);
    outcome.m_bOk = result.ok;
    if (!result.ok)
        outcome.m_strMessage
                = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3")
                          .arg(displayPath(source.m_strPath), path, errorText(result.error));
    return outcome;
}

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
QList<QByteArray> filesToPack(int targetFd, const KonvertJob &job)
{
    QList<QByteArray> names;
    const int listing = ::dup(targetFd);
    DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    const QString mask = job.m_strOrgStem + QLatin1String("*.*");
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        const QString name = QFile::decodeName(bytes);
        if (name == job.m_strArchiveName || CAtomicFile::isTemporaryName(name)
            || !MatchesFileMask(name, mask) || !fitsListFile(name, bytes)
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

} // namespace

QList<KonvertOutcome> KonvertPicture(const KonvertSource &source, int nPosition,
                                     const QList<const KonvertJob *> &jobs,
                                     const CProtectedFiles &protectedFiles)
{
    QList<KonvertOutcome> outcomes(jobs.size());
    if (!source.m_pPicture) {
        for (qsizetype i = 0; i < jobs.size(); ++i)
            outcomes[i] = {jobs[i]->m_nKind, false,
                           QStringLiteral("Das Bild konnte nicht gelesen werden.")};
        return outcomes;
    }
    const QSize pictureSize = source.m_pPicture->size();
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    QList<QImage> scaledSources; // the whole picture at falling sizes, the decode first
    QString decodeError;
    if (decodeSize.isValid() && !decodeSize.isEmpty())
        scaledSources.append(source.m_pPicture->Decode(decodeSize, &decodeError));
    for (qsizetype i : largestFirst(jobs, pictureSize)) {
        const KonvertJob &job = *jobs[i];
        const QString path = job.OutputPath(nPosition);
        if (protectedFiles.contains(path))
            outcomes[i] = {job.m_nKind, false, sourceClashText(path)};
        else if (job.isCopy())
            outcomes[i] = copyOriginal(job, source, path);
        else if (scaledSources.isEmpty() || scaledSources.first().isNull())
            outcomes[i] = {job.m_nKind, false,
                           decodeError.isEmpty() ? pictureNotMadeText(path) : decodeError};
        else
            outcomes[i] = makeJpeg(job, sourceFor(scaledSources, decodeSizeFor(job, pictureSize)),
                                   pictureSize, path, &scaledSources);
    }
    return outcomes;
}

qint64 pictureMemoryCost(const KonvertSource &source, const QList<const KonvertJob *> &jobs)
{
    if (!source.m_pPicture)
        return 0;
    const CPicture &picture = *source.m_pPicture;
    const QSize pictureSize = picture.size();
    qint64 cost = QFileInfo(picture.path()).size();
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    if (!decodeSize.isValid() || decodeSize.isEmpty())
        return cost;
    cost += picture.DecodeBytesFor(decodeSize);
    for (const KonvertJob *job : jobs) {
        if (!job->isJpeg())
            continue;
        const QSize needed = decodeSizeFor(*job, pictureSize);
        if (job->isSquare()) {
            const int side = qMin(needed.width(), needed.height());
            cost += pixelBytes(QSize(side, side)) + pixelBytes(job->m_rcBox.size());
        } else {
            cost += pixelBytes(needed); // a fitted output is as big as the decode it needs
        }
    }
    return cost;
}

namespace {

QString zipFailureText(const KonvertJob &job, const CMyCreateProcessWithStdHandle &runner)
{
    if (runner.m_strError == CMyCreateProcessWithStdHandle::stoppedText())
        return QStringLiteral("7-Zip wurde abgebrochen.");
    if (!runner.m_strError.isEmpty())
        return runner.m_strError + QStringLiteral(": ") + job.m_strZipProgram;
    if (runner.m_strOutput.trimmed().isEmpty())
        return QStringLiteral("7-Zip endete mit dem Code %1.").arg(runner.m_nExitCode);
    return tailForMessage(runner.m_strOutput);
}

// 7-Zip works in a private folder inside the target, on a copy of the archive; the folder
// and all in it go when this returns.
bool zipInTarget(const KonvertJob &job, int targetFd, QString *strMessage, ChildStopper *stopper)
{
    const QString archive = job.m_strTargetDir + job.m_strArchiveName;
    PrivateFolder work(targetFd);
    if (!work.isValid()) {
        *strMessage = QStringLiteral("In %1 kann kein Arbeitsordner angelegt werden: %2")
                              .arg(job.m_strTargetDir, errorText(work.error()));
        return false;
    }
    // 7-Zip adds to an archive that is there; anything but a regular file under its name is
    // not read, and is replaced by the new archive.
    const QByteArray archiveName = QFile::encodeName(job.m_strArchiveName);
    if (isRegularFile(targetFd, archiveName) && !work.copyFromParent(archiveName)) {
        *strMessage = QStringLiteral("%1 kann nicht kopiert werden.").arg(archive);
        return false;
    }
    const QByteArray listName = archiveName == "pack.lst" ? "pack2.lst" : "pack.lst";
    if (!work.writeFile(listName, listFileOf(filesToPack(targetFd, job)))) {
        const int error = errno;
        *strMessage = QStringLiteral("Die Liste für 7-Zip kann in %1 nicht geschrieben werden: %2")
                              .arg(job.m_strTargetDir, errorText(error));
        return false;
    }
    CMyCreateProcessWithStdHandle runner;
    runner.m_strProgram = job.m_strZipProgram;
    runner.workingDirectory = job.m_strTargetDir;
    runner.stopper = stopper;
    runner.m_arguments = {QStringLiteral("a"),
                          work.name() + u'/' + job.m_strArchiveName,
                          u'@' + work.name() + u'/' + QFile::decodeName(listName),
                          QStringLiteral("-scsUTF-8"),
                          QStringLiteral("-spd"),
                          QStringLiteral("-mx5")};
    bool ok = runner.Execute();
    if (ok && !work.moveToParent(archiveName)) {
        runner.m_strOutput += QStringLiteral("\n%1 kann nicht angelegt werden.").arg(archive);
        ok = false;
    }
    if (!ok)
        *strMessage = zipFailureText(job, runner);
    return ok;
}

} // namespace

bool KonvertZip(const KonvertJob &job, QString *strMessage, ChildStopper *stopper)
{
    const int targetFd = ::open(QFile::encodeName(job.m_strTargetDir).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetFd < 0) {
        *strMessage = QStringLiteral("%1 kann nicht geöffnet werden: %2")
                              .arg(job.m_strTargetDir, errorText(errno));
        return false;
    }
    const bool ok = zipInTarget(job, targetFd, strMessage, stopper);
    ::close(targetFd);
    return ok;
}
