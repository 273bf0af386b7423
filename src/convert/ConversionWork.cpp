#include "ConversionWork.h"

#include "convert/ConversionTexts.h"
#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/FolderScan.h"
#include "files/PrivateFolder.h"
#include "files/ProtectedFiles.h"
#include "files/RawPath.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureFile.h"
#include "process/ChildProcess.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QSize decodeSizeFor(const KindJob &job, QSize pictureSize)
{
    return job.isSquare() ? decodeSizeForSquare(pictureSize, job.m_box)
                          : decodeSizeFor(pictureSize, job.m_box, job.m_percent);
}

// The smallest decode that serves every JPEG job; empty when none needs pixels.
QSize decodeSizeFor(const QList<const KindJob *> &jobs, QSize pictureSize)
{
    QSize size;
    for (const KindJob *job : jobs) {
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
QList<qsizetype> largestFirst(const QList<const KindJob *> &jobs, QSize pictureSize)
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
PictureOutcome makeJpeg(const KindJob &job, const QImage &decoded, QSize pictureSize,
                        const QString &path, QList<QImage> *scaledSources)
{
    PictureOutcome outcome {job.m_kind, false, QString()};
    const QImage bitmap = job.isSquare()
            ? makeSquareImage(decoded, pictureSize, job.m_box)
            : makeScaledImage(decoded, pictureSize, job.m_box, job.m_percent);
    if (bitmap.isNull()) {
        outcome.m_message = pictureNotMadeText(path);
        return outcome;
    }
    if (!job.isSquare())
        scaledSources->append(bitmap);
    QString error;
    QByteArray bytes;
    const JpegCoding coding = job.m_progressive ? JpegCoding::Progressive : JpegCoding::Baseline;
    if (!encodeJpeg(bitmap, job.m_quality, &bytes, &error, coding)) {
        outcome.m_message = notWrittenText(path, error);
        return outcome;
    }
    const AtomicFile::Result staged = AtomicFile::stage(path, bytes, &outcome.m_staged);
    outcome.m_ok = staged.ok;
    if (!staged.ok)
        outcome.m_message = notWrittenText(path, errorText(staged.error));
    return outcome;
}

PictureOutcome copyOriginal(const KindJob &job, const ConversionSource &source, const QString &path)
{
    PictureOutcome outcome {job.m_kind, false, QString()};
    const AtomicFile::Result result = AtomicFile::stageCopy(source.m_path, path, &outcome.m_staged);
    outcome.m_ok = result.ok;
    if (!result.ok)
        outcome.m_message = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3")
                                    .arg(displayPath(source.m_path), path, errorText(result.error));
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

} // namespace

QList<PictureOutcome> convertPicture(const ConversionSource &source, int position,
                                     const QList<const KindJob *> &jobs,
                                     const ProtectedFiles &protectedFiles)
{
    QList<PictureOutcome> outcomes(jobs.size());
    if (!source.m_picture) {
        for (qsizetype i = 0; i < jobs.size(); ++i)
            outcomes[i] = {jobs[i]->m_kind, false,
                           QStringLiteral("Das Bild konnte nicht gelesen werden.")};
        return outcomes;
    }
    const QSize pictureSize = source.m_picture->size();
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    QList<QImage> scaledSources; // the whole picture at falling sizes, the decode first
    QString decodeError;
    if (decodeSize.isValid() && !decodeSize.isEmpty())
        scaledSources.append(source.m_picture->decode(decodeSize, &decodeError));
    for (qsizetype i : largestFirst(jobs, pictureSize)) {
        const KindJob &job = *jobs[i];
        const QString path = job.outputPath(position);
        if (protectedFiles.contains(path))
            outcomes[i] = {job.m_kind, false, sourceClashText(path)};
        else if (job.isCopy())
            outcomes[i] = copyOriginal(job, source, path);
        else if (scaledSources.isEmpty() || scaledSources.first().isNull())
            outcomes[i] = {job.m_kind, false,
                           decodeError.isEmpty() ? pictureNotMadeText(path) : decodeError};
        else
            outcomes[i] = makeJpeg(job, sourceFor(scaledSources, decodeSizeFor(job, pictureSize)),
                                   pictureSize, path, &scaledSources);
    }
    return outcomes;
}

qint64 pictureMemoryCost(const ConversionSource &source, const QList<const KindJob *> &jobs)
{
    if (!source.m_picture)
        return 0;
    const PictureFile &picture = *source.m_picture;
    const QSize pictureSize = picture.size();
    qint64 cost = QFileInfo(picture.path()).size();
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    if (!decodeSize.isValid() || decodeSize.isEmpty())
        return cost;
    cost += picture.decodeBytesFor(decodeSize);
    for (const KindJob *job : jobs) {
        if (!job->isJpeg())
            continue;
        const QSize needed = decodeSizeFor(*job, pictureSize);
        if (job->isSquare()) {
            const int side = qMin(needed.width(), needed.height());
            cost += pixelBytes(QSize(side, side)) + pixelBytes(job->m_box.size());
        } else {
            cost += pixelBytes(needed); // a fitted output is as big as the decode it needs
        }
    }
    return cost;
}

namespace {

QString zipFailureText(const KindJob &job, const ChildProcess::Result &result)
{
    if (result.error == ChildProcess::stoppedText())
        return QStringLiteral("7-Zip wurde abgebrochen.");
    if (!result.error.isEmpty())
        return result.error + QStringLiteral(": ") + job.m_zipProgram;
    if (result.output.trimmed().isEmpty())
        return QStringLiteral("7-Zip endete mit dem Code %1.").arg(result.exitCode);
    return tailForMessage(result.output);
}

// 7-Zip works in a private folder inside the target, on a copy of the archive; the folder
// and all in it go when this returns.
bool zipInTarget(const KindJob &job, int targetFd, QString *message, ChildStopper *stopper)
{
    const QString archive = job.m_targetDir + job.m_archiveName;
    PrivateFolder work(targetFd);
    if (!work.isValid()) {
        *message = QStringLiteral("In %1 kann kein Arbeitsordner angelegt werden: %2")
                           .arg(job.m_targetDir, errorText(work.error()));
        return false;
    }
    // 7-Zip adds to an archive that is there; anything but a regular file under its name is
    // not read, and is replaced by the new archive.
    const QByteArray archiveName = QFile::encodeName(job.m_archiveName);
    if (isRegularFile(targetFd, archiveName) && !work.copyFromParent(archiveName)) {
        *message = QStringLiteral("%1 kann nicht kopiert werden.").arg(archive);
        return false;
    }
    const QByteArray listName = archiveName == "pack.lst" ? "pack2.lst" : "pack.lst";
    if (!work.writeFile(listName, listFileOf(filesToPack(targetFd, job)))) {
        const int error = errno;
        *message = QStringLiteral("Die Liste für 7-Zip kann in %1 nicht geschrieben werden: %2")
                           .arg(job.m_targetDir, errorText(error));
        return false;
    }
    ChildProcess zip;
    zip.program = job.m_zipProgram;
    zip.workingDirectory = job.m_targetDir;
    zip.stopper = stopper;
    zip.arguments = {QStringLiteral("a"),
                     work.name() + u'/' + job.m_archiveName,
                     u'@' + work.name() + u'/' + QFile::decodeName(listName),
                     QStringLiteral("-scsUTF-8"),
                     QStringLiteral("-spd"),
                     QStringLiteral("-mx5")};
    ChildProcess::Result result = zip.run();
    if (result.ok && !work.moveToParent(archiveName)) {
        result.output += QStringLiteral("\n%1 kann nicht angelegt werden.").arg(archive);
        result.ok = false;
    }
    if (!result.ok)
        *message = zipFailureText(job, result);
    return result.ok;
}

} // namespace

bool packArchive(const KindJob &job, QString *message, ChildStopper *stopper)
{
    const int targetFd = ::open(QFile::encodeName(job.m_targetDir).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetFd < 0) {
        *message = QStringLiteral("%1 kann nicht geöffnet werden: %2")
                           .arg(job.m_targetDir, errorText(errno));
        return false;
    }
    const bool ok = zipInTarget(job, targetFd, message, stopper);
    ::close(targetFd);
    return ok;
}
