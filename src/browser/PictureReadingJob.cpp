#include "PictureReadingJob.h"

#include "files/MemoryShortage.h"
#include "imaging/PictureEntry.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// Often enough to look alive, seldom enough not to flood the window with texts.
constexpr int signalIntervalMs = 50;

} // namespace

PictureReadingJob::PictureReadingJob(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_running = false;
        Q_EMIT finished();
    });
}

PictureReadingJob::~PictureReadingJob()
{
    stop();
    m_watcher.disconnect(this);
    m_future.waitForFinished();
}

void PictureReadingJob::start(const QString &folder, bool subfolders, const QString &prefix,
                              const OwnOutputs &outputs, RawPairs rawPairs)
{
    if (m_running)
        return;
    m_records.deleteAll();
    m_result = PicturesRead();
    m_stop = false;
    m_running = true;
    m_sinceSignal.invalidate();
    m_future = QtConcurrent::run([this, folder, subfolders, prefix, outputs, rawPairs] {
        read(folder, subfolders, prefix, outputs, rawPairs);
    });
    m_watcher.setFuture(m_future);
}

void PictureReadingJob::stop()
{
    m_stop = true;
}

void PictureReadingJob::takeEntries(PictureList &list)
{
    if (m_running)
        return;
    list.reserve(list.size() + m_records.size());
    while (!m_records.isEmpty())
        list.append(m_records.take(0));
}

bool PictureReadingJob::due()
{
    if (m_sinceSignal.isValid() && m_sinceSignal.elapsed() < signalIntervalMs)
        return false;
    m_sinceSignal.start();
    return true;
}

void PictureReadingJob::read(const QString &folder, bool subfolders, const QString &prefix,
                             const OwnOutputs &outputs, RawPairs rawPairs)
{
    PictureReadingHooks hooks;
    hooks.stopRequested = [this] { return m_stop.load(); };
    hooks.listing = [this](const QString &listed) {
        if (due())
            Q_EMIT listing(listed);
    };
    hooks.progress = [this](const QString &path, int index, int count) {
        if (m_beforeEachFile)
            m_beforeEachFile(index);
        // The first and the last file always, so the window ends on the true count.
        if (index == 1 || index == count || due())
            Q_EMIT progress(path, index, count);
    };
    // Every picture's own shortage is its failure (PictureFile::open); one of the listing
    // itself ends the reading where it stands, as a stop does, with what was read so far.
    m_result = unlessOutOfMemory(
            [&] {
                return readPictures(folder, subfolders, prefix, m_records, hooks, outputs,
                                    rawPairs);
            },
            [] {
                PicturesRead cut;
                cut.stopped = true;
                return cut;
            });
}
