#include "KonvertWork.h"

#include "convert/KonvertTexts.h"
#include "files/CAtomicFile.h"
#include "files/CProtectedFiles.h"
#include "imaging/CPicture.h"
#include "imaging/ImageOps.h"
#include "process/CMyCreateProcessWithStdHandle.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    outcome.m_bOk = SaveAsJpeg(bitmap, path, job.m_nQuality, &error);
    if (!outcome.m_bOk)
        outcome.m_strMessage
                = QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, error);
    return outcome;
}

KonvertOutcome copyOriginal(const KonvertJob &job, const KonvertSource &source, const QString &path)
{
    KonvertOutcome outcome {job.m_nKind, false, QString()};
    const CAtomicFile::Result result
            = CAtomicFile::Copy(source.m_strPath, path, CAtomicFile::Sync::Rename);
    outcome.m_bOk = result.ok;
    if (!result.ok)
        outcome.m_strMessage = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3")
                                       .arg(source.m_strPath, path,
                                            QString::fromLocal8Bit(std::strerror(result.error)));
    return outcome;
}

// A name beside the archive that no other run or program uses, keeping the archive's
// extension, by which 7-Zip chooses the format.
QString temporaryArchivePath(const KonvertJob &job)
{
    static QAtomicInteger<quint32> counter;
    return job.m_strTargetDir
            + QStringLiteral(".pixwand-%1-%2-")
                      .arg(QCoreApplication::applicationPid())
                      .arg(counter.fetchAndAddRelaxed(1))
            + job.m_strArchiveName;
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
    cost += pixelBytes(picture.DecodedSizeFor(decodeSize));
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

bool KonvertZip(const KonvertJob &job, QString *strMessage)
{
    const QString archive = job.m_strTargetDir + job.m_strArchiveName;
    const QString temporary = temporaryArchivePath(job);
    if (QFileInfo::exists(archive)
        && !CAtomicFile::Copy(archive, temporary, CAtomicFile::Sync::Rename)) {
        *strMessage = QStringLiteral("%1 kann nicht kopiert werden.").arg(archive);
        return false;
    }
    CMyCreateProcessWithStdHandle runner;
    runner.m_strProgram = job.m_strZipProgram;
    runner.m_arguments = {QStringLiteral("a"), temporary,
                          job.m_strTargetDir + job.m_strOrgStem + QLatin1String("*.*"),
                          QStringLiteral("-mx5")};
    bool ok = runner.Execute();
    if (ok
        && std::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(archive).constData())
                != 0) {
        runner.m_strOutput += QStringLiteral("\n%1 kann nicht angelegt werden.").arg(archive);
        ok = false;
    }
    if (!ok) {
        QFile::remove(temporary);
        if (!runner.m_strError.isEmpty())
            *strMessage = runner.m_strError + QStringLiteral(": ") + job.m_strZipProgram;
        else if (runner.m_strOutput.trimmed().isEmpty())
            *strMessage = QStringLiteral("7-Zip endete mit dem Code %1.").arg(runner.m_nExitCode);
        else
            *strMessage = tailForMessage(runner.m_strOutput);
    }
    return ok;
}
