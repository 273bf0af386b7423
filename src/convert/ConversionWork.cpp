#include "ConversionWork.h"

#include "convert/ConversionTexts.h"
#include "files/AtomicFile.h"
#include "files/ErrorText.h"
#include "files/MemoryShortage.h"
#include "files/ProtectedFiles.h"
#include "files/RawPath.h"
#include "imaging/Authorship.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureFile.h"
#include "imaging/QuarterTurns.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace {

// What the copy holds at most when the kernel cannot copy by itself.
constexpr qint64 kCopyPieceBytes = qint64(1) << 20;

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

// What the JPEG jobs at the given indices need of the whole picture.
QList<QSize> neededAfter(const QList<const KindJob *> &jobs, const QList<qsizetype> &indices,
                         QSize pictureSize)
{
    QList<QSize> needed;
    for (qsizetype i : indices) {
        if (jobs[i]->isJpeg())
            needed.append(decodeSizeFor(*jobs[i], pictureSize));
    }
    return needed;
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

// The author, rights and capture time for the jobs that carry them, parsed from the bytes
// already read; without such a job exiv2 is not called at all.
Authorship authorshipFor(const QList<const KindJob *> &jobs, const QByteArray &bytes)
{
    const bool wanted = std::any_of(jobs.begin(), jobs.end(), [](const KindJob *job) {
        return job->isJpeg() && job->m_keepsAuthorship;
    });
    return wanted ? Authorship::readFrom(bytes) : Authorship();
}

// Drops the images of the whole picture that none of the jobs still to come would be scaled
// from: of a huge picture, the decode is let go before the big output is encoded, whose
// coefficients libjpeg holds whole for the optimised Huffman tables.
void keepSourcesFor(QList<QImage> *scaledSources, const QList<QSize> &stillNeeded)
{
    QList<QImage> kept;
    for (const QImage &image : std::as_const(*scaledSources)) {
        const bool serves = std::any_of(stillNeeded.begin(), stillNeeded.end(), [&](QSize needed) {
            return sourceFor(*scaledSources, needed).constBits() == image.constBits();
        });
        if (serves)
            kept.append(image);
    }
    *scaledSources = std::move(kept);
}

// Encodes bitmap while no other image holds it, so that the encoder can put it on white in
// its own pixels rather than in a copy: the sources that are bitmap itself leave the list
// for the time and come back after, as they were.
Outcome<QByteArray> encodeAlone(QImage &bitmap, QList<QImage> *scaledSources, const KindJob &job)
{
    QList<qsizetype> sameAt;
    for (qsizetype i = 0; i < scaledSources->size(); ++i) {
        if ((*scaledSources)[i].cacheKey() == bitmap.cacheKey()) {
            sameAt.append(i);
            (*scaledSources)[i] = QImage();
        }
    }
    const JpegCoding coding = job.m_progressive ? JpegCoding::Progressive : JpegCoding::Baseline;
    Outcome<QByteArray> bytes = encodeJpegInPlace(bitmap, job.m_quality, coding);
    for (qsizetype i : std::as_const(sameAt))
        (*scaledSources)[i] = bitmap;
    return bytes;
}

// Writes the JPEG of job from an image of the whole picture. A fitted or scaled bitmap
// shows the whole picture too, so it joins the sources of the smaller outputs: scaling 12
// megapixels down once, not once per output, is most of the run's speed.
PictureOutcome makeJpeg(const KindJob &job, QImage decoded, QSize pictureSize,
                        const Authorship &authorship, const QString &path,
                        QList<QImage> *scaledSources, const QList<QSize> &stillNeeded)
{
    PictureOutcome outcome {job.m_kind, false, QString()};
    QImage bitmap = job.isSquare()
            ? makeSquareImage(decoded, pictureSize, job.m_box,
                              job.m_followsSubject ? SquarePlacement::Subject
                                                   : SquarePlacement::Centre)
            : makeScaledImage(decoded, pictureSize, job.m_box, job.m_percent);
    if (bitmap.isNull()) {
        outcome.m_message = pictureNotMadeText(path);
        return outcome;
    }
    decoded = QImage();
    if (!job.isSquare())
        scaledSources->append(bitmap);
    keepSourcesFor(scaledSources, stillNeeded);
    Outcome<QByteArray> bytes = encodeAlone(bitmap, scaledSources, job);
    if (!bytes) {
        outcome.m_message = notWrittenText(path, bytes.reason());
        return outcome;
    }
    if (job.m_keepsAuthorship)
        *bytes = authorship.insertInto(*bytes);
    const AtomicFile::Result staged = AtomicFile::stage(path, *bytes, &outcome.m_staged);
    outcome.m_ok = staged.ok;
    if (!staged.ok)
        outcome.m_message = notWrittenText(path, errorText(staged.error));
    return outcome;
}

// Whether the copy carries the turns in its EXIF orientation: JPEG only, where exiv2 can set
// the tag without touching the scan. Other formats are copied as they are.
bool tagsCopy(const ConversionSource &source)
{
    return source.m_quarterTurns != 0 && source.m_picture->format() == "jpeg";
}

// The turned JPEG's copy: its bytes, read from the same descriptor and checked to be the
// file read into the list, with the orientation set, staged whole like the other outputs.
PictureOutcome copyTurnedJpeg(const KindJob &job, const ConversionSource &source, QFile &file,
                              const QString &path)
{
    PictureOutcome outcome {job.m_kind, false, QString()};
    const auto refuse = [&](const QString &reason) {
        outcome.m_message = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3")
                                    .arg(displayPath(source.m_path), path, reason);
        return outcome;
    };
    const Outcome<QByteArray> read = source.m_picture->readOpened(file);
    if (!read)
        return refuse(read.reason());
    const Outcome<QByteArray> tagged
            = QuarterTurns::withTurnedOrientation(*read, source.m_quarterTurns);
    if (!tagged)
        return refuse(tagged.reason());
    const AtomicFile::Result staged = AtomicFile::stage(path, *tagged, &outcome.m_staged);
    outcome.m_ok = staged.ok;
    if (!staged.ok)
        return refuse(errorText(staged.error));
    return outcome;
}

// The copy is streamed from the descriptor the JPEG kinds' bytes were read from, never from
// the name again: what stands under the name now may be a link to a private file, a pipe or
// another photo. Checked after the copy to be still that file, unchanged, it is the content
// the JPEG kinds decoded, and it needs no memory for the file.
PictureOutcome copyOriginal(const KindJob &job, const ConversionSource &source, QFile &file,
                            const QString &path)
{
    if (tagsCopy(source))
        return copyTurnedJpeg(job, source, file, path);
    PictureOutcome outcome {job.m_kind, false, QString()};
    Outcome<void> copied;
    const AtomicFile::Result result = AtomicFile::stageFrom(
            path,
            [&](int target) {
                copied = source.m_picture->copyOpened(file, target);
                return copied ? 0 : qMax(copied.problem().error, EIO);
            },
            &outcome.m_staged);
    outcome.m_ok = result.ok;
    if (!result.ok)
        outcome.m_message = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3")
                                    .arg(displayPath(source.m_path), path,
                                         copied ? errorText(result.error) : copied.reason());
    return outcome;
}

void failEvery(QList<PictureOutcome> *outcomes, const QList<const KindJob *> &jobs,
               const QString &message)
{
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        AtomicFile::discard((*outcomes)[i].m_staged);
        (*outcomes)[i] = {jobs[i]->m_kind, false, message};
    }
}

// convertPicture once the picture is known to be there; fills outcomes as it goes, so that
// what it staged can be dropped when an allocation fails halfway.
void convertFound(const ConversionSource &source, int position, const QList<const KindJob *> &jobs,
                  const ProtectedFiles &protectedFiles, qint64 fileByteLimit,
                  QList<PictureOutcome> *outcomes)
{
    const PictureFile &picture = *source.m_picture;
    // Refused by the size it had when it was found, before anything is read.
    if (const Outcome<void> fits = picture.fitsWithin(fileByteLimit); !fits)
        return failEvery(outcomes, jobs, fits.reason());
    // One open for every kind of the picture, checked to be the file that was read into the
    // list; the JPEG kinds' bytes and the copy both come from it.
    QFile file;
    if (const Outcome<void> opened = picture.openUnchanged(file); !opened)
        return failEvery(outcomes, jobs, opened.reason());
    // Every output's geometry is the turned picture's; only the decoder sees it upright.
    const int turns = source.m_quarterTurns;
    const QSize pictureSize = QuarterTurns::turnedSize(picture.size(), turns);
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    const bool decodes = decodeSize.isValid() && !decodeSize.isEmpty();
    QByteArray bytes; // only the JPEG kinds need the file whole
    if (decodes) {
        Outcome<QByteArray> read = picture.readOpened(file);
        if (!read)
            return failEvery(outcomes, jobs, read.reason());
        bytes = std::move(*read);
    }
    const Authorship authorship = authorshipFor(jobs, bytes);
    QList<QImage> scaledSources; // the whole picture at falling sizes, the decode first
    QString decodeError;
    if (decodes) {
        Outcome<QImage> decoded
                = picture.decodeFrom(bytes, QuarterTurns::turnedSize(decodeSize, turns));
        scaledSources.append(decoded ? QuarterTurns::turnedImage(*decoded, turns) : QImage());
        decodeError = decoded.reason();
    }
    bytes = QByteArray(); // the outputs are made from the decode alone
    const bool decoded = !scaledSources.isEmpty() && !scaledSources.first().isNull();
    const QList<qsizetype> order = largestFirst(jobs, pictureSize);
    for (qsizetype n = 0; n < order.size(); ++n) {
        const qsizetype i = order[n];
        const KindJob &job = *jobs[i];
        const QString path = job.outputPath(position);
        if (protectedFiles.contains(path))
            (*outcomes)[i] = {job.m_kind, false, sourceClashText(path)};
        else if (job.isCopy())
            (*outcomes)[i] = copyOriginal(job, source, file, path);
        else if (!decoded)
            (*outcomes)[i] = {job.m_kind, false,
                              decodeError.isEmpty() ? pictureNotMadeText(path) : decodeError};
        else
            (*outcomes)[i]
                    = makeJpeg(job, sourceFor(scaledSources, decodeSizeFor(job, pictureSize)),
                               pictureSize, authorship, path, &scaledSources,
                               neededAfter(jobs, order.mid(n + 1), pictureSize));
    }
}

// The reason goes along: "could not be read" alone leaves the user guessing.
QString unreadText(const QString &reason)
{
    if (reason.isEmpty())
        return QStringLiteral("Das Bild konnte nicht gelesen werden.");
    return QStringLiteral("Das Bild konnte nicht gelesen werden: %1").arg(reason);
}

} // namespace

QList<PictureOutcome> convertPicture(const ConversionSource &source, int position,
                                     const QList<const KindJob *> &jobs,
                                     const ProtectedFiles &protectedFiles, qint64 fileByteLimit)
{
    QList<PictureOutcome> outcomes(jobs.size());
    if (!source.m_picture) {
        const QString text = unreadText(source.m_unreadReason);
        for (qsizetype i = 0; i < jobs.size(); ++i)
            outcomes[i] = {jobs[i]->m_kind, false, text};
        return outcomes;
    }
    if (jobs.isEmpty())
        return outcomes;
    // A picture that needs more memory than there is fails alone; the run goes on.
    unlessOutOfMemory(
            [&] { convertFound(source, position, jobs, protectedFiles, fileByteLimit, &outcomes); },
            [&] { failEvery(&outcomes, jobs, outOfMemoryText()); });
    return outcomes;
}

qint64 pictureMemoryCost(const ConversionSource &source, const QList<const KindJob *> &jobs)
{
    if (!source.m_picture)
        return 0;
    const PictureFile &picture = *source.m_picture;
    const int turns = source.m_quarterTurns;
    const QSize pictureSize = QuarterTurns::turnedSize(picture.size(), turns);
    const QSize decodeSize = decodeSizeFor(jobs, pictureSize);
    // A turned JPEG's copy is held whole, and once more with its new orientation.
    const bool tagged = tagsCopy(source)
            && std::any_of(jobs.begin(), jobs.end(),
                           [](const KindJob *job) { return job->isCopy(); });
    const qint64 copyCost = tagged ? 2 * picture.identity().size : kCopyPieceBytes;
    if (!decodeSize.isValid() || decodeSize.isEmpty())
        return copyCost; // the copy alone
    const QSize uprightDecode = QuarterTurns::turnedSize(decodeSize, turns);
    qint64 cost = picture.identity().size + picture.decodeBytesFor(uprightDecode);
    // The turned decode stands beside the decode while it is made.
    if (QuarterTurns::normalised(turns) != 0)
        cost += pixelBytes(picture.decodedSizeFor(uprightDecode));
    if (tagged)
        cost += picture.identity().size; // the file read once more, the tagged copy beside it
    qint64 largestOutput = 0;
    for (const KindJob *job : jobs) {
        if (!job->isJpeg())
            continue;
        const QSize needed = decodeSizeFor(*job, pictureSize);
        qint64 output = 0;
        if (job->isSquare()) {
            const int side = qMin(needed.width(), needed.height());
            output = pixelBytes(job->m_box.size());
            cost += pixelBytes(QSize(side, side)) + output;
        } else {
            output = pixelBytes(needed); // a fitted output is as big as the decode it needs
            cost += output;
        }
        largestOutput = qMax(largestOutput, output);
    }
    // The encoder holds every coefficient of the picture it writes (optimised Huffman tables,
    // progressive scans): 3 bytes a pixel with the chroma halved both ways, one output at a time.
    return cost + largestOutput / 4 * 3;
}
