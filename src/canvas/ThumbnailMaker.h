#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include "canvas/ThumbnailCache.h"

class PictureEntry;

// Makes the thumbnails of image records on a thread pool, so that painting never waits
// for a picture to be decoded. The user-interface thread asks for one record at a time;
// the finished thumbnail is put into the record's m_thumbnail on the user-interface
// thread, and only when the record is still the one that was asked for: a record that was
// forgotten meanwhile (removed, or the list read again) never gets it, even if a new record
// now lives at the same address.
//
// A record in view may first get the preview its file carries (see EmbeddedPreview), which
// takes milliseconds where the thumbnail takes tens; its thumbnail is made once that was
// tried, so the preview never replaces a thumbnail. Previews go before every thumbnail
// waiting in the pool. A record whose thumbnail fails loses its preview too: its cell shows
// that the picture cannot be read.
//
// The pictures it puts into records stay within a memory budget (see ThumbnailCache): the
// canvas reports which ones it shows, and trimMemory takes them from the records shown
// longest ago, which are then made again (preview first) when they come back into view.
//
// Every function is called on the user-interface thread. The destructor waits for the
// jobs that are running; it drops those still queued.
class ThumbnailMaker : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailMaker(QSize box, QObject *parent = nullptr);
    ~ThumbnailMaker() override;

    // True when a thumbnail or the preview is being made for the record, or making the
    // thumbnail failed.
    bool isBusyOrFailed(const PictureEntry *record) const;
    bool isFailed(const PictureEntry *record) const;
    // How many more jobs start() should get now to keep every thread busy.
    int freeSlots() const;

    bool makesPreview(const PictureEntry *record) const { return m_previews.value(record) != 0; }
    // True when the record shows nothing yet and its file's preview was not tried.
    bool wantsPreview(const PictureEntry *record) const;
    // True while the record's m_thumbnail holds the preview, not the thumbnail.
    bool showsPreview(const PictureEntry *record) const
    {
        return m_showingPreview.contains(record);
    }

    // The record's cell was painted with its picture.
    void shown(PictureEntry *record) { m_cache.touch(record); }
    // Keeps the pictures within the budget, those of the keep records shown last always.
    void trimMemory(int keep);
    qint64 memoryInUse() const { return m_cache.bytes(); }
    void setMemoryBudget(qint64 bytes) { m_cache.setBudget(bytes); }

    void startPreview(PictureEntry *record);
    void start(PictureEntry *record);
    void forget(const PictureEntry *record);
    void forgetAll();

Q_SIGNALS:
    // A thumbnail or a preview was put into the record, or a preview was taken out of it.
    void thumbnailReady(PictureEntry *record);
    // The record's file has no preview that fits; its thumbnail can be made now.
    void previewMissing(PictureEntry *record);

private:
    void deliver(PictureEntry *record, quint64 ticket, const QImage &thumbnail);
    void deliverPreview(PictureEntry *record, quint64 ticket, const QImage &preview);

    QSize m_box;
    QThreadPool m_pool;
    quint64 m_nextTicket = 1;
    QHash<const PictureEntry *, quint64> m_pending;
    QHash<const PictureEntry *, quint64> m_failed;
    // Every record whose preview was tried; the ticket while it is being made, else 0.
    QHash<const PictureEntry *, quint64> m_previews;
    QSet<const PictureEntry *> m_showingPreview;
    ThumbnailCache m_cache {qint64(64) << 20};
};
