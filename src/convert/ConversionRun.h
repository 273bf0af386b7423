#pragma once

#include "convert/ConversionPlan.h"
#include "convert/ConversionSettings.h"
#include "convert/ConversionWork.h"
#include "convert/DecodeBudget.h"
#include "convert/RunWatch.h"
#include "files/ProtectedFiles.h"
#include "process/ChildStopper.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PictureList;
class FolderLock;

// A conversion run: for every picture of the list, in its order, the output of every
// enabled kind in the target folder, then the ZIP archive of the ORG copies this run put in
// place (never other files of the folder that look like copies).
//
// The pictures are worked on a pool of as many threads as there are cores, each decoded
// once for all its outputs, with at most two pictures per thread in flight, so memory does
// not grow with the folder, and those in flight within one budget of decoded bytes, so a
// folder of huge pictures does not multiply it. What the user sees is still one progress
// per kind in picture order: a kind reports picture i only after pictures 0 .. i-1, and
// stops at its first failure. Workers leave each output under a temporary name; it replaces
// the file of its name only when its kind reaches that picture. Outputs made ahead for
// pictures after a failure are dropped, so none exists after the failing picture, and a file
// the folder already held under such a name stays as it was. The other kinds go on. ZIP starts when
// ORG has ended (after ORG failed, or when the archive's name is that of a source picture, it
// fails without running 7-Zip). The run ends when every enabled kind has ended; nothing
// polls.
//
// Every signal is emitted on the thread the run belongs to, from its event loop (never
// inside start()), with no lock held, in the order the user is to see them: the workers hand
// each over through one queue. So a receiver may be connected any way and may ask the run
// from its slot; the owner's thread needs a running event loop. Per kind they come as:
//   kindStarted -> kindProgress ... -> [kindFailed] -> kindFinished,
// and for the whole run: statusText("In Arbeit, bitte warten ..."), the kinds' signals,
// statusText("Fertig mit %ld Sekunden"), finished. Kinds are numbered as Kind.
//
// The object belongs to one thread (the one that calls Start); its destructor waits until
// the run has ended, so nothing of it outlives the object.
class ConversionRun : public QObject
{
    Q_OBJECT

public:
    explicit ConversionRun(QObject *parent = nullptr);
    ~ConversionRun() override;

    // Starts a run and returns at once; startConversionRun is the one caller outside the
    // tests. The list is read only here: each entry's picture handle and path are copied, so
    // the list may change while the run goes on. The plan's settings were checked when it was
    // made and are not checked again; its target folder is an absolute folder that
    // startConversionRun has made, locked and asked about. ZIP runs only together with ORG.
    // No output is written over one of sources. A Problem when a run is still going on; then
    // nothing starts and no signal is emitted.
    Outcome<void> start(const PictureList &list, const ConversionPlan &plan,
                        const ProtectedFiles &sources);

    // Keeps the lock of the target folder until the run has ended (it is released before
    // finished is emitted, so a run started from there can take it again).
    void holdLockUntilEnd(std::unique_ptr<FolderLock> lock);

    // The bytes of decoded pixels that the pictures in flight may hold together (see
    // DecodeBudget; about a gigabyte unless set). A picture that does not fit waits for those
    // in flight; one that needs more than the whole budget runs alone. Counts for the pictures
    // admitted after the call, so it may come before Start or during a run.
    void setMemoryBudget(qint64 bytes);

    bool isRunning() const { return m_running.load(); }
    // Calls the run off: no new picture is started, the pictures being worked on are
    // dropped when done, 7-Zip is stopped, and every kind still running ends where it
    // stands without failing (kindFinished with false, no kindFailed); outputs not yet in
    // place are dropped, so no temporary file stays. The run then ends as usual, with
    // "Abgebrochen nach %ld Sekunden". Returns at once; nothing when no run goes on or
    // every kind has already ended (then the run ends with "Fertig mit").
    void callOff();
    bool isCalledOff() const { return m_calledOff.load(); }

    // Blocks until the run has ended (for callers without an event loop).
    void wait();

    // State of a kind (JobState::Pending for one not enabled); readable from any thread.
    JobState state(Kind kind) const { return m_watch.m_state[kind]; }
    bool isEnabled(Kind kind) const { return m_watch.m_enabled[kind]; }
    // The position at which a failed kind stopped (-1 while it has not failed) and why.
    int failedAt(Kind kind) const;
    QString failure(Kind kind) const;
    qint64 seconds() const { return m_seconds; }

    // What the run does last, after every kind has ended, when its settings ask for the HTML
    // gallery (ConversionSettings::htmlGallery), some output was put in place and the run was
    // not called off: the gallery lives above the conversion, so the program hands it in.
    // It runs on a thread of the run's, with the target folder still locked; the run ends
    // after it. A Problem fails the run: endStepFailed with its reason, then finished(false).
    struct RunEnd
    {
        QString targetFolder; // absolute, ending in '/'
        ConversionSettings settings;
        QList<ConversionSource> sources; // by position, as the outputs are numbered
    };
    using EndStep = std::function<Outcome<void>(const RunEnd &end)>;
    // Before start(); null, the default, does nothing at the end.
    void setEndStep(EndStep step) { m_endStep = std::move(step); }
    // Why the last run's end step failed; empty when it did not run or worked.
    QString endStepFailure() const;

    // Calls off the run's 7-Zip from any thread: a running one ends (its whole process
    // group), one not yet started does not start, and ZIP fails with "abgebrochen"; the
    // archive stays as it was. Holds until the next Start.
    void stopArchiver() { m_archiverStopper.stop(); }

Q_SIGNALS:
    // Pane 0 of the status bar: "In Arbeit, bitte warten ..." when the run starts,
    // "Fertig mit %ld Sekunden" when it has ended (whole seconds, truncated).
    void statusText(const QString &text);
    // A kind is set up: its bar gets the range minimum..maximum (pictures: 0 .. n-1, or
    // 0..0 for an empty list; ZIP: 0..10), position 0, the normal state; its label empties.
    void kindStarted(Kind kind, int minimum, int maximum);
    // The bar's position and the label: "%d / %d" (i + 1 and n) for a picture kind; for ZIP
    // position 5 with "In Arbeit" at the start, 10 with "Fertig" or "Fehler" at the end.
    void kindProgress(Kind kind, int position, const QString &label);
    // The kind stopped at position: its bar turns red and keeps its position and label.
    // message says why; for ZIP it is 7-Zip's output (or the failed start) for a message
    // box, and empty when ORG failed and 7-Zip was not run.
    void kindFailed(Kind kind, int position, const QString &message);
    void kindFinished(Kind kind, bool ok);
    // The end step failed (see setEndStep); message says why, in German. Before finished.
    void endStepFailed(const QString &message);
    // Every enabled kind has ended; ok when none failed.
    void finished(bool ok, qint64 seconds);

private:
    struct KindProgress
    {
        int m_next = 0; // the next position to report
        int m_failedAt = -1;
        QString m_failure;
        int m_firstFailure = INT_MAX; // the lowest position known to have failed
        QList<char> m_results; // per position: 0 not yet, 1 made, 2 failed
        QHash<int, QString> m_messages; // why a position failed
        QList<AtomicFile::Staged> m_staged; // made, not yet in place
    };

    void submitPictures(); // under m_mutex
    void runPicture(int position, qint64 cost);
    QList<const KindJob *> jobsStillNeeded(int position) const; // under m_mutex
    void takeOutcomes(int position, const QList<PictureOutcome> &outcomes); // under m_mutex
    void reportInOrder(Kind kind); // under m_mutex
    void putInPlace(Kind kind, int position); // under m_mutex
    void failKind(Kind kind, int position, const QString &message); // under m_mutex
    void endKind(Kind kind, bool ok); // under m_mutex
    void runZip();
    void runEndStep();
    bool startEndStep(); // under m_mutex; true while the end step goes on
    void endRunIfAllEnded(); // under m_mutex
    void callOffKind(Kind kind); // under m_mutex
    int pictureCount() const { return int(m_sources.size()); }
    bool isPictureKindAlive(Kind kind, int position) const; // under m_mutex
    QString counterText(int position) const;
    // Queues one emission for the owner's thread (under m_mutex); deliverPending emits
    // everything queued so far there, in order, with no lock held.
    void post(std::function<void()> emission);
    void deliverPending();

    QThreadPool m_pool;
    QThreadPool m_zipPool;
    // The standard locks, whose locking and waiting the thread sanitizer sees; Qt's do theirs
    // inside the Qt library, out of its sight. No signal is emitted under m_mutex.
    mutable std::mutex m_mutex;
    // Signals made under m_mutex, in their order, waiting to be emitted on the owner's thread.
    std::vector<std::function<void()>> m_pending;
    std::mutex m_endMutex;
    std::condition_variable m_ended;
    std::atomic<bool> m_running {false};
    RunWatch m_watch;
    PerKind<KindJob> m_jobs;
    QList<ConversionSource> m_sources;
    ProtectedFiles m_protected;
    PerKind<KindProgress> m_progress;
    int m_nextToSubmit = 0;
    int m_inFlight = 0;
    int m_maxInFlight = 2;
    std::unique_ptr<FolderLock> m_targetLock;
    std::atomic<bool> m_calledOff {false};
    bool m_zipStarted = false; // under m_mutex
    // The names of the ORG copies put in place, in picture order: what ZIP packs, and
    // nothing else in the target folder. Under m_mutex.
    QStringList m_committedCopies;

    enum class EndStepState { Waiting, Running, Done };
    EndStep m_endStep;
    ConversionSettings m_settings; // the plan's, for the end step
    QString m_targetFolder;
    bool m_wroteOutputs = false; // under m_mutex
    EndStepState m_endStepState = EndStepState::Waiting; // under m_mutex
    QString m_endStepFailure; // under m_mutex

    DecodeBudget m_decodeBudget; // under m_mutex
    QElapsedTimer m_timer;
    qint64 m_seconds = 0;
    ChildStopper m_archiverStopper;
};
