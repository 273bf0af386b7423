#pragma once

#include "browser/PictureReading.h"
#include "imaging/PictureList.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <functional>

// Reads a picture folder on a thread of its own, so that the window stays responsive while a
// big tree is listed and read, shows how far it got, and can call the reading off.
//
// Lives on the user-interface thread; its signals arrive there, at most a few times a second
// (the last file always). The entries are made on the reading's thread and belong to nobody
// else until finished(); then takeEntries() hands them over. The destructor stops the reading
// and waits for its thread.
class PictureReadingJob : public QObject
{
    Q_OBJECT

public:
    explicit PictureReadingJob(QObject *parent = nullptr);
    ~PictureReadingJob() override;

    // Starts a reading unless one is running; the entries of an earlier one are dropped.
    // outputs: our own outputs that the reading leaves out; rawPairs: which file of a
    // RAW+JPEG pair it reads (readPictures).
    void start(const QString &folder, bool subfolders, const QString &prefix,
               const OwnOutputs &outputs = {}, RawPairs rawPairs = RawPairs::Jpeg);
    // Asks the reading to end before the next folder or file; finished() follows.
    void stop();
    bool isRunning() const { return m_running; }

    // After finished(): what the reading did, and its entries, appended to list.
    const PicturesRead &result() const { return m_result; }
    void takeEntries(PictureList &list);

    // Runs on the reading's thread before the file at index (from 1) is read; lets a test hold
    // the reading at a chosen file.
    void setBeforeEachFile(std::function<void(int index)> gate)
    {
        m_beforeEachFile = std::move(gate);
    }

Q_SIGNALS:
    void listing(const QString &folder);
    void progress(const QString &path, int index, int count);
    void finished();

private:
    void read(const QString &folder, bool subfolders, const QString &prefix,
              const OwnOutputs &outputs, RawPairs rawPairs);
    bool due();

    PictureList m_records;
    PicturesRead m_result;
    std::atomic<bool> m_stop = false;
    bool m_running = false;
    std::function<void(int index)> m_beforeEachFile;
    QElapsedTimer m_sinceSignal; // the reading's thread only
    QFuture<void> m_future;
    QFutureWatcher<void> m_watcher;
};
