#include "CKonvertRun.h"

#include "convert/KonvertTexts.h"
#include "files/ErrorText.h"
#include "files/FolderLock.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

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

bool isPictureKind(int nKind)
{
    return kindDescription(nKind).isPerPicture();
}

} // namespace

CKonvertRun::CKonvertRun(QObject *parent)
    : QObject(parent)
{
    keepPictureBuffersInHeap();
    m_watch.Reset();
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    m_zipPool.setMaxThreadCount(1);
}

CKonvertRun::~CKonvertRun()
{
    Wait();
    m_pool.waitForDone();
    m_zipPool.waitForDone();
    takeOver();
}

void CKonvertRun::holdLockUntilEnd(std::unique_ptr<FolderLock> lock)
{
    if (!m_bRunning.load()) // a running run keeps its own
        m_targetLock = std::move(lock);
}

void CKonvertRun::Wait()
{
    std::unique_lock lock(m_endMutex);
    m_ended.wait(lock, [this] { return !m_bRunning.load(); });
}

int CKonvertRun::failedAt(int nKind) const
{
    QMutexLocker lock(&m_mutex);
    return m_progress[nKind].m_nFailedAt;
}

QString CKonvertRun::failure(int nKind) const
{
    QMutexLocker lock(&m_mutex);
    return m_progress[nKind].m_strFailure;
}

bool CKonvertRun::Start(const CBildArray &list, const CKonvertSettings &settings,
                        const CProtectedFiles &sources, QString *strMessage)
{
    if (m_bRunning.load()) {
        *strMessage = QStringLiteral("Es läuft schon eine Umwandlung.");
        return false;
    }
    const bool valid = settings.Validate(strMessage);
    if (valid && settings.m_strTargetDir.isEmpty())
        *strMessage = noTargetFolderText();
    if (!valid || settings.m_strTargetDir.isEmpty()) {
        m_targetLock.reset();
        return false;
    }
    m_pool.waitForDone(); // the last run's workers may still be returning
    m_zipPool.waitForDone();
    takeOver();

    QString target = QFileInfo(settings.m_strTargetDir).absoluteFilePath();
    if (!target.endsWith(u'/'))
        target += u'/';
    QMutexLocker lock(&m_mutex);
    m_watch.Reset();
    m_archiverStopper.reset();
    m_jobs.clear();
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        m_watch.m_enabled[kind] = settings.isKindEnabled(kind);
        m_jobs.append(KonvertJob::ForKind(kind, settings, target));
    }
    m_sources.clear();
    for (int i = 0; i < list.size(); ++i) {
        const CBild *bild = list.at(i);
        KonvertSource source;
        if (bild && bild->hasImage()) {
            source.m_pPicture = bild->m_pImage;
            source.m_strPath = bild->m_strPath;
        }
        m_sources.append(source);
    }
    m_protected = sources;
    for (KindProgress &progress : m_progress)
        progress = KindProgress {0,
                                 -1,
                                 QString(),
                                 INT_MAX,
                                 QList<char>(PictureCount(), 0),
                                 {},
                                 QList<CAtomicFile::Staged>(PictureCount())};
    m_nNextToSubmit = 0;
    m_nInFlight = 0;
    m_nMaxInFlight = 2 * m_pool.maxThreadCount();
    m_nSeconds = 0;
    m_calledOff = false;
    m_zipStarted = false;
    m_timer.start();
    m_bRunning = true;

    Q_EMIT statusText(QStringLiteral("In Arbeit, bitte warten ..."));
    for (KonvertKind kind : kindsInStartOrder()) {
        if (!m_watch.m_enabled[kind])
            continue;
        m_watch.m_nState[kind] = JOB_RUNNING;
        if (isPictureKind(kind)) {
            Q_EMIT kindStarted(kind, 0, qMax(0, PictureCount() - 1));
        } else {
            Q_EMIT kindStarted(kind, 0, kZipMaximum);
            Q_EMIT kindProgress(kind, kZipWaiting, QStringLiteral("In Arbeit"));
        }
    }
    for (KonvertKind kind : kindsInStartOrder()) {
        if (m_watch.m_enabled[kind] && isPictureKind(kind))
            ReportInOrder(kind); // an empty list ends every picture kind at once
    }
    SubmitPictures();
    EndRunIfAllEnded();
    return true;
}

bool CKonvertRun::IsPictureKindAlive(int nKind, int nPosition) const
{
    return isPictureKind(nKind) && m_watch.m_enabled[nKind]
            && m_watch.m_nState[nKind] == JOB_RUNNING
            && nPosition < m_progress[nKind].m_nFirstFailure;
}

void CKonvertRun::setMemoryBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_decodeBudget.setLimit(bytes);
}

QList<const KonvertJob *> CKonvertRun::jobsStillNeeded(int position) const
{
    QList<const KonvertJob *> jobs;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        if (IsPictureKindAlive(kind, position))
            jobs.append(&m_jobs[kind]);
    }
    return jobs;
}

void CKonvertRun::SubmitPictures()
{
    while (!m_calledOff && m_nInFlight < m_nMaxInFlight && m_nNextToSubmit < PictureCount()) {
        const QList<const KonvertJob *> jobs = jobsStillNeeded(m_nNextToSubmit);
        if (jobs.isEmpty())
            return;
        // Admitted in their order: a picture that does not fit waits, and those after it with
        // it, until one in flight is done. So small pictures never starve a big one, and the
        // kinds report in order without results piling up.
        const qint64 cost = pictureMemoryCost(m_sources[m_nNextToSubmit], jobs);
        if (!m_decodeBudget.tryAdmit(cost))
            return;
        const int position = m_nNextToSubmit++;
        ++m_nInFlight;
        handOver();
        m_pool.start([this, position, cost] {
            takeOver();
            RunPicture(position, cost);
            handOver();
        });
    }
}

void CKonvertRun::RunPicture(int nPosition, qint64 cost)
{
    QList<const KonvertJob *> jobs;
    {
        QMutexLocker lock(&m_mutex);
        jobs = jobsStillNeeded(nPosition);
    }
    // m_sources, m_jobs and m_protected do not change while the run goes on.
    const QList<KonvertOutcome> outcomes
            = KonvertPicture(m_sources[nPosition], nPosition, jobs, m_protected);
    QMutexLocker lock(&m_mutex);
    --m_nInFlight;
    m_decodeBudget.release(cost);
    TakeOutcomes(nPosition, outcomes);
    SubmitPictures();
    EndRunIfAllEnded();
}

void CKonvertRun::TakeOutcomes(int nPosition, const QList<KonvertOutcome> &outcomes)
{
    for (const KonvertOutcome &outcome : outcomes) {
        KindProgress &progress = m_progress[outcome.m_nKind];
        if (progress.m_nFailedAt >= 0 || m_watch.HasEnded(outcome.m_nKind)) {
            // The kind stopped at an earlier picture: nothing of it may stand after that, and
            // whatever the folder held under that name stays.
            CAtomicFile::Discard(outcome.m_staged);
            continue;
        }
        progress.m_results[nPosition] = outcome.m_bOk ? 1 : 2;
        progress.m_staged[nPosition] = outcome.m_staged;
        if (!outcome.m_bOk) {
            progress.m_nFirstFailure = qMin(progress.m_nFirstFailure, nPosition);
            progress.m_messages.insert(nPosition, outcome.m_strMessage);
        }
        ReportInOrder(outcome.m_nKind);
    }
}

void CKonvertRun::ReportInOrder(int nKind)
{
    KindProgress &progress = m_progress[nKind];
    while (progress.m_nNext < PictureCount() && progress.m_results[progress.m_nNext] != 0) {
        const int position = progress.m_nNext;
        if (progress.m_results[position] == 1)
            PutInPlace(nKind, position);
        Q_EMIT kindProgress(nKind, position, CounterText(position));
        if (progress.m_results[position] == 2) {
            FailKind(nKind, position, progress.m_messages.value(position));
            return;
        }
        ++progress.m_nNext;
    }
    if (progress.m_nNext == PictureCount())
        EndKind(nKind, true);
}

// The kind has reached the picture: its output replaces what the folder held under that name.
// A rename that fails makes the picture a failed one.
void CKonvertRun::PutInPlace(int nKind, int nPosition)
{
    KindProgress &progress = m_progress[nKind];
    const CAtomicFile::Staged staged = progress.m_staged[nPosition];
    progress.m_staged[nPosition] = {};
    const CAtomicFile::Result result = CAtomicFile::Commit(staged);
    if (result)
        return;
    progress.m_results[nPosition] = 2;
    progress.m_messages.insert(nPosition,
                               notWrittenText(staged.finalPath, errorText(result.error)));
}

void CKonvertRun::FailKind(int nKind, int nPosition, const QString &strMessage)
{
    KindProgress &progress = m_progress[nKind];
    progress.m_nFailedAt = nPosition;
    progress.m_strFailure = strMessage;
    for (int later = nPosition + 1; later < PictureCount(); ++later) {
        CAtomicFile::Discard(progress.m_staged[later]);
        progress.m_staged[later] = {};
    }
    Q_EMIT kindFailed(nKind, nPosition, strMessage);
    EndKind(nKind, false);
}

void CKonvertRun::EndKind(int nKind, bool bOk)
{
    m_watch.m_nState[nKind] = bOk ? JOB_DONE : JOB_FAILED;
    Q_EMIT kindFinished(nKind, bOk);
    if (nKind != KIND_ORG || !m_watch.m_enabled[KIND_ZIP])
        return;
    if (bOk && !m_calledOff) {
        m_zipStarted = true;
        handOver();
        m_zipPool.start([this] {
            takeOver();
            RunZip();
            handOver();
        });
        return;
    }
    // Without every ORG copy the archive would be incomplete: 7-Zip is not run.
    m_progress[KIND_ZIP].m_nFailedAt = kZipMaximum;
    Q_EMIT kindProgress(KIND_ZIP, kZipMaximum, QStringLiteral("Fehler"));
    Q_EMIT kindFailed(KIND_ZIP, kZipMaximum, QString());
    EndKind(KIND_ZIP, false);
}

void CKonvertRun::RunZip()
{
    QString message;
    const KonvertJob &job = m_jobs[KIND_ZIP];
    const QString archive = job.m_strTargetDir + job.m_strArchiveName;
    // A picture of the list may carry the archive's name; the new archive would replace it.
    const bool clash = m_protected.contains(archive);
    if (clash)
        message = sourceClashText(archive);
    const bool ok = !clash && KonvertZip(job, &message, &m_archiverStopper);
    QMutexLocker lock(&m_mutex);
    if (m_calledOff) {
        CallOffKind(KIND_ZIP);
        EndRunIfAllEnded();
        return;
    }
    Q_EMIT kindProgress(KIND_ZIP, kZipMaximum,
                        ok ? QStringLiteral("Fertig") : QStringLiteral("Fehler"));
    if (!ok) {
        m_progress[KIND_ZIP].m_nFailedAt = kZipMaximum;
        m_progress[KIND_ZIP].m_strFailure = message;
        Q_EMIT kindFailed(KIND_ZIP, kZipMaximum, message);
    }
    EndKind(KIND_ZIP, ok);
    EndRunIfAllEnded();
}

void CKonvertRun::CallOff()
{
    QMutexLocker lock(&m_mutex);
    if (!m_bRunning.load() || m_calledOff)
        return;
    m_calledOff = true;
    for (KonvertKind kind : kindsInStartOrder()) {
        if (!m_watch.m_enabled[kind] || m_watch.HasEnded(kind))
            continue;
        if (isPictureKind(kind) || !m_zipStarted)
            CallOffKind(kind);
        // A running 7-Zip is stopped; RunZip then ends its kind.
    }
    stopArchiver();
    EndRunIfAllEnded();
}

// The kind ends where it stands, not failed: what it has put in place stays, what workers
// made ahead is dropped.
void CKonvertRun::CallOffKind(int nKind)
{
    KindProgress &progress = m_progress[nKind];
    for (CAtomicFile::Staged &staged : progress.m_staged) {
        CAtomicFile::Discard(staged);
        staged = {};
    }
    m_watch.m_nState[nKind] = JOB_FAILED;
    Q_EMIT kindFinished(nKind, false);
}

void CKonvertRun::EndRunIfAllEnded()
{
    if (!m_bRunning.load() || m_nInFlight > 0 || !m_watch.AllEnded())
        return;
    m_nSeconds = m_timer.elapsed() / 1000;
    m_targetLock.reset();
    Q_EMIT statusText(m_calledOff ? QStringLiteral("Abgebrochen nach %1 Sekunden").arg(m_nSeconds)
                                  : QStringLiteral("Fertig mit %1 Sekunden").arg(m_nSeconds));
    Q_EMIT finished(!m_watch.AnyFailed(), m_nSeconds);
    std::lock_guard lock(m_endMutex);
    m_bRunning = false;
    m_ended.notify_all();
}

QString CKonvertRun::CounterText(int nPosition) const
{
    return QStringLiteral("%1 / %2").arg(nPosition + 1).arg(PictureCount());
}
