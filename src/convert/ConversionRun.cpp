#include "ConversionRun.h"

#include "convert/ArchiveStep.h"
#include "convert/ConversionTexts.h"
#include "files/ErrorText.h"
#include "files/FolderLock.h"
#include "files/NumberText.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QFile>
#include <QThread>

#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString secondsText(qint64 seconds)
{
    return countText(seconds, QStringLiteral("Sekunde"), QStringLiteral("Sekunden"));
}

constexpr int kZipMaximum = 10;
constexpr int kZipWaiting = 5;

// Every picture brings buffers of tens of megabytes that live for a fraction of a second.
// glibc would map each one fresh and hand it back on free, so a fifth of a run went into
// page faults; kept in the heap they are reused by the next picture. The pictures in flight
// still bound what is held.
void keepPictureBuffersInHeap()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    });
#endif
}

// The pools hand work over, and report it done, through Qt's own queue and locks, which the
// thread sanitizer cannot see (Qt is not built for it). These marks show it the order the
// pools guarantee: what was made before a start is seen by the work, and what the work did
// is seen after waitForDone.
#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateHappensBefore(const char *file, int line, const volatile void *address);
extern "C" void AnnotateHappensAfter(const char *file, int line, const volatile void *address);
char g_poolHandover;
void handOver()
{
    AnnotateHappensBefore(__FILE__, __LINE__, &g_poolHandover);
}
void takeOver()
{
    AnnotateHappensAfter(__FILE__, __LINE__, &g_poolHandover);
}
#else
void handOver() { }
void takeOver() { }
#endif

bool isPictureKind(Kind kind)
{
    return kindDescription(kind).isPerPicture();
}

} // namespace

ConversionRun::ConversionRun(QObject *parent)
    : QObject(parent)
{
    keepPictureBuffersInHeap();
    m_watch.reset();
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    m_zipPool.setMaxThreadCount(1);
}

ConversionRun::~ConversionRun()
{
    wait();
    m_pool.waitForDone();
    m_zipPool.waitForDone();
    takeOver();
}

void ConversionRun::holdLockUntilEnd(std::unique_ptr<FolderLock> lock)
{
    if (!m_running.load()) // a running run keeps its own
        m_targetLock = std::move(lock);
}

void ConversionRun::wait()
{
    std::unique_lock lock(m_endMutex);
    m_ended.wait(lock, [this] { return !m_running.load(); });
}

int ConversionRun::failedAt(Kind kind) const
{
    std::lock_guard lock(m_mutex);
    return m_progress[kind].m_failedAt;
}

QString ConversionRun::failure(Kind kind) const
{
    std::lock_guard lock(m_mutex);
    return m_progress[kind].m_failure;
}

Outcome<void> ConversionRun::start(const PictureList &list, const ConversionPlan &plan,
                                   const ProtectedFiles &sources)
{
    if (m_running.load())
        return Problem::because(QStringLiteral("Es läuft schon eine Umwandlung."));
    const ConversionSettings &settings = plan.settings();
    m_pool.waitForDone(); // the last run's workers may still be returning
    m_zipPool.waitForDone();
    takeOver();

    QString target = settings.m_targetFolder;
    if (!target.endsWith(u'/'))
        target += u'/';
    std::lock_guard lock(m_mutex);
    m_watch.reset();
    m_archiverStopper.reset();
    for (const Kind kind : kAllKinds) {
        m_watch.m_enabled[kind] = settings.isKindEnabled(kind);
        m_jobs[kind] = KindJob::forKind(kind, settings, target);
    }
    m_sources.clear();
    for (int i = 0; i < list.size(); ++i) {
        const PictureEntry *entry = list.at(i);
        ConversionSource source;
        if (entry && entry->hasImage()) {
            source.m_picture = entry->m_file;
            source.m_path = entry->m_path;
            source.m_quarterTurns = entry->m_quarterTurns;
        } else if (entry) {
            source.m_unreadReason = entry->m_reason;
        }
        m_sources.append(source);
    }
    m_protected = sources;
    m_settings = settings;
    m_targetFolder = target;
    m_wroteOutputs = false;
    m_endStepState = EndStepState::Waiting;
    m_endStepFailure.clear();
    for (KindProgress &progress : m_progress)
        progress = KindProgress {0,
                                 -1,
                                 QString(),
                                 INT_MAX,
                                 QList<char>(pictureCount(), 0),
                                 {},
                                 QList<AtomicFile::Staged>(pictureCount())};
    m_nextToSubmit = 0;
    m_inFlight = 0;
    m_maxInFlight = 2 * m_pool.maxThreadCount();
    m_seconds = 0;
    m_calledOff = false;
    m_zipStarted = false;
    m_committedCopies.clear();
    m_timer.start();
    m_running = true;

    post([=, this] { Q_EMIT statusText(QStringLiteral("In Arbeit, bitte warten ...")); });
    for (Kind kind : kindsInStartOrder()) {
        if (!m_watch.m_enabled[kind])
            continue;
        m_watch.m_state[kind] = JobState::Running;
        if (isPictureKind(kind)) {
            const int last = qMax(0, pictureCount() - 1);
            post([=, this] { Q_EMIT kindStarted(kind, 0, last); });
        } else {
            post([=, this] { Q_EMIT kindStarted(kind, 0, kZipMaximum); });
            post([=, this] {
                Q_EMIT kindProgress(kind, kZipWaiting, QStringLiteral("In Arbeit"));
            });
        }
    }
    for (Kind kind : kindsInStartOrder()) {
        if (m_watch.m_enabled[kind] && isPictureKind(kind))
            reportInOrder(kind); // an empty list ends every picture kind at once
    }
    submitPictures();
    endRunIfAllEnded();
    return {};
}

bool ConversionRun::isPictureKindAlive(Kind kind, int position) const
{
    return isPictureKind(kind) && m_watch.m_enabled[kind]
            && m_watch.m_state[kind] == JobState::Running
            && position < m_progress[kind].m_firstFailure;
}

void ConversionRun::setMemoryBudget(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_decodeBudget.setLimit(bytes);
}

QList<const KindJob *> ConversionRun::jobsStillNeeded(int position) const
{
    QList<const KindJob *> jobs;
    for (const Kind kind : kAllKinds) {
        if (isPictureKindAlive(kind, position))
            jobs.append(&m_jobs[kind]);
    }
    return jobs;
}

void ConversionRun::submitPictures()
{
    while (!m_calledOff && m_inFlight < m_maxInFlight && m_nextToSubmit < pictureCount()) {
        const QList<const KindJob *> jobs = jobsStillNeeded(m_nextToSubmit);
        if (jobs.isEmpty())
            return;
        // Admitted in their order: a picture that does not fit waits, and those after it with
        // it, until one in flight is done. So small pictures never starve a big one, and the
        // kinds report in order without results piling up.
        const qint64 cost = pictureMemoryCost(m_sources[m_nextToSubmit], jobs);
        if (!m_decodeBudget.tryAdmit(cost))
            return;
        const int position = m_nextToSubmit++;
        ++m_inFlight;
        handOver();
        m_pool.start([this, position, cost] {
            takeOver();
            runPicture(position, cost);
            handOver();
        });
    }
}

void ConversionRun::runPicture(int position, qint64 cost)
{
    QList<const KindJob *> jobs;
    qint64 fileByteLimit = 0;
    {
        std::lock_guard lock(m_mutex);
        jobs = jobsStillNeeded(position);
        fileByteLimit = m_decodeBudget.limit();
    }
    // m_sources, m_jobs and m_protected do not change while the run goes on.
    const QList<PictureOutcome> outcomes
            = convertPicture(m_sources[position], position, jobs, m_protected, fileByteLimit);
    std::lock_guard lock(m_mutex);
    --m_inFlight;
    m_decodeBudget.release(cost);
    takeOutcomes(position, outcomes);
    submitPictures();
    endRunIfAllEnded();
}

void ConversionRun::takeOutcomes(int position, const QList<PictureOutcome> &outcomes)
{
    for (const PictureOutcome &outcome : outcomes) {
        KindProgress &progress = m_progress[outcome.m_kind];
        if (progress.m_failedAt >= 0 || m_watch.hasEnded(outcome.m_kind)) {
            // The kind stopped at an earlier picture: nothing of it may stand after that, and
            // whatever the folder held under that name stays.
            AtomicFile::discard(outcome.m_staged);
            continue;
        }
        progress.m_results[position] = outcome.m_ok ? 1 : 2;
        progress.m_staged[position] = outcome.m_staged;
        if (!outcome.m_ok) {
            progress.m_firstFailure = qMin(progress.m_firstFailure, position);
            progress.m_messages.insert(position, outcome.m_message);
        }
        reportInOrder(outcome.m_kind);
    }
}

void ConversionRun::reportInOrder(Kind kind)
{
    KindProgress &progress = m_progress[kind];
    while (progress.m_next < pictureCount() && progress.m_results[progress.m_next] != 0) {
        const int position = progress.m_next;
        if (progress.m_results[position] == 1)
            putInPlace(kind, position);
        post([this, kind, position, counter = counterText(position)] {
            Q_EMIT kindProgress(kind, position, counter);
        });
        if (progress.m_results[position] == 2) {
            failKind(kind, position, progress.m_messages.value(position));
            return;
        }
        ++progress.m_next;
    }
    if (progress.m_next == pictureCount())
        endKind(kind, true);
}

// The kind has reached the picture: its output replaces what the folder held under that name.
// A rename that fails makes the picture a failed one.
void ConversionRun::putInPlace(Kind kind, int position)
{
    KindProgress &progress = m_progress[kind];
    const AtomicFile::Staged staged = progress.m_staged[position];
    progress.m_staged[position] = {};
    const AtomicFile::Result result = AtomicFile::commit(staged);
    if (result) {
        m_wroteOutputs = true;
        if (kind == Kind::Original)
            m_committedCopies.append(m_jobs[kind].outputName(position));
        return;
    }
    progress.m_results[position] = 2;
    progress.m_messages.insert(position, notWrittenText(staged.finalPath, errorText(result.error)));
}

void ConversionRun::failKind(Kind kind, int position, const QString &message)
{
    KindProgress &progress = m_progress[kind];
    progress.m_failedAt = position;
    progress.m_failure = message;
    for (int later = position + 1; later < pictureCount(); ++later) {
        AtomicFile::discard(progress.m_staged[later]);
        progress.m_staged[later] = {};
    }
    post([=, this] { Q_EMIT kindFailed(kind, position, message); });
    endKind(kind, false);
}

void ConversionRun::endKind(Kind kind, bool ok)
{
    m_watch.m_state[kind] = ok ? JobState::Done : JobState::Failed;
    post([=, this] { Q_EMIT kindFinished(kind, ok); });
    if (kind != Kind::Original || !m_watch.m_enabled[Kind::Archive])
        return;
    if (ok && !m_calledOff) {
        m_zipStarted = true;
        handOver();
        m_zipPool.start([this] {
            takeOver();
            runZip();
            handOver();
        });
        return;
    }
    // Without every ORG copy the archive would be incomplete: 7-Zip is not run.
    m_progress[Kind::Archive].m_failedAt = kZipMaximum;
    post([=, this] { Q_EMIT kindProgress(Kind::Archive, kZipMaximum, QStringLiteral("Fehler")); });
    post([=, this] { Q_EMIT kindFailed(Kind::Archive, kZipMaximum, QString()); });
    endKind(Kind::Archive, false);
}

void ConversionRun::runZip()
{
    const KindJob &job = m_jobs[Kind::Archive];
    QStringList copies;
    {
        std::lock_guard lock(m_mutex);
        copies = m_committedCopies; // complete: ORG has ended
    }
    const QString archive = job.m_targetFolder + job.m_archiveName;
    // A picture of the list may carry the archive's name; the new archive would replace it.
    const Outcome<void> packed = m_protected.contains(archive)
            ? Outcome<void>(Problem::because(sourceClashText(archive), archive))
            : packArchive(job, copies, &m_archiverStopper);
    const bool ok = packed.ok();
    const QString message = packed.reason();
    std::lock_guard lock(m_mutex);
    if (m_calledOff) {
        callOffKind(Kind::Archive);
        endRunIfAllEnded();
        return;
    }
    post([=, this] {
        Q_EMIT kindProgress(Kind::Archive, kZipMaximum,
                            ok ? QStringLiteral("Fertig") : QStringLiteral("Fehler"));
    });
    m_wroteOutputs = m_wroteOutputs || ok;
    if (!ok) {
        m_progress[Kind::Archive].m_failedAt = kZipMaximum;
        m_progress[Kind::Archive].m_failure = message;
        post([=, this] { Q_EMIT kindFailed(Kind::Archive, kZipMaximum, message); });
    }
    endKind(Kind::Archive, ok);
    endRunIfAllEnded();
}

void ConversionRun::callOff()
{
    std::lock_guard lock(m_mutex);
    // Every kind ended, only pictures made ahead still coming back: everything is written, and
    // a call-off now would end the run with "Abgebrochen" all the same.
    if (!m_running.load() || m_calledOff || m_watch.allEnded())
        return;
    m_calledOff = true;
    for (Kind kind : kindsInStartOrder()) {
        if (!m_watch.m_enabled[kind] || m_watch.hasEnded(kind))
            continue;
        if (isPictureKind(kind) || !m_zipStarted)
            callOffKind(kind);
        // A running 7-Zip is stopped; runZip then ends its kind.
    }
    stopArchiver();
    endRunIfAllEnded();
}

// The kind ends where it stands, not failed: what it has put in place stays, what workers
// made ahead is dropped.
void ConversionRun::callOffKind(Kind kind)
{
    KindProgress &progress = m_progress[kind];
    for (AtomicFile::Staged &staged : progress.m_staged) {
        AtomicFile::discard(staged);
        staged = {};
    }
    m_watch.m_state[kind] = JobState::Failed;
    post([=, this] { Q_EMIT kindFinished(kind, false); });
}

void ConversionRun::endRunIfAllEnded()
{
    if (!m_running.load() || m_inFlight > 0 || !m_watch.allEnded() || startEndStep())
        return;
    m_seconds = m_timer.elapsed() / 1000;
    m_targetLock.reset();
    const QString status = m_calledOff
            ? QStringLiteral("Abgebrochen nach %1").arg(secondsText(m_seconds))
            : QStringLiteral("Fertig mit %1").arg(secondsText(m_seconds));
    const bool ok = !m_watch.anyFailed() && m_endStepFailure.isEmpty();
    const qint64 seconds = m_seconds;
    post([=, this] {
        Q_EMIT statusText(status);
        Q_EMIT finished(ok, seconds);
    });
    std::lock_guard lock(m_endMutex);
    m_running = false;
    m_ended.notify_all();
}

bool ConversionRun::startEndStep()
{
    if (m_endStepState == EndStepState::Waiting) {
        m_endStepState = EndStepState::Done;
        if (m_endStep && m_settings.htmlGallery && m_wroteOutputs && !m_calledOff) {
            m_endStepState = EndStepState::Running;
            handOver();
            m_zipPool.start([this] {
                takeOver();
                runEndStep();
                handOver();
            });
        }
    }
    return m_endStepState == EndStepState::Running;
}

// m_sources, m_settings and m_targetFolder do not change while the run goes on.
void ConversionRun::runEndStep()
{
    const Outcome<void> made = m_endStep(RunEnd {m_targetFolder, m_settings, m_sources});
    std::lock_guard lock(m_mutex);
    m_endStepState = EndStepState::Done;
    if (!made) {
        m_endStepFailure = made.reason();
        post([this, message = made.reason()] { Q_EMIT endStepFailed(message); });
    }
    endRunIfAllEnded();
}

QString ConversionRun::endStepFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_endStepFailure;
}

void ConversionRun::post(std::function<void()> emission)
{
    m_pending.push_back(std::move(emission));
    if (m_pending.size() == 1)
        QMetaObject::invokeMethod(this, &ConversionRun::deliverPending, Qt::QueuedConnection);
}

void ConversionRun::deliverPending()
{
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (const std::function<void()> &emission : pending)
        emission();
}

QString ConversionRun::counterText(int position) const
{
    return QStringLiteral("%1 / %2").arg(position + 1).arg(pictureCount());
}
