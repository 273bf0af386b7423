#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include "canvas/ThumbnailCache.h"
#include "imaging/PictureList.h"

class PictureEntry;

// Makes the thumbnails of the list's entries on a thread pool, so that painting never waits
// for a picture to be decoded. The user-interface thread asks for one entry at a time (which
// one is the ThumbnailScheduler's to say); the finished thumbnail is held here, by the
// entry's id, on the user-interface thread, and only when the entry is still in the list and
// still waits for that very job. The work is keyed by the entry's id, never by its address:
// an entry removed meanwhile (or the whole list read again) never gets it, even if a new
// entry now lives at the same address. The entries themselves hold no view state.
//
// An entry in view may first get the preview its file carries (see EmbeddedPreview), which
// takes milliseconds where the thumbnail takes tens; its thumbnail is made once that was
// tried, so the preview never replaces a thumbnail. Previews go before every thumbnail
// waiting in the pool. An entry whose thumbnail fails loses its preview too: its cell shows
// that the picture cannot be read.
//
// The pictures it holds stay within a memory budget (see ThumbnailCache): the canvas reports
// which ones it shows, and trimMemory drops those shown longest ago, which are then made
// again (preview first) when they come back into view.
//
// Every function is called on the user-interface thread. The destructor waits for the
// jobs that are running; it drops those still queued.
class ThumbnailMaker : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailMaker(QSize box, QObject *parent = nullptr);
    ~ThumbnailMaker() override;

    // The size the thumbnails are made for, in device pixels, and the screen's scale that
    // the pictures carry. A smaller box scales the pictures held down to it at once, so that
    // zooming out never leaves more bytes held than the cells need.
    void setBox(QSize box, qreal devicePixelRatio);
    QSize box() const { return m_box; }
    // True when the entry's picture was made for a smaller box than the one set now.
    bool isTooSmall(const PictureEntry &entry) const;

    // The list whose entries get pictures; not owned, and may go before the maker.
    void setPictures(const PictureList *pictures) { m_pictures = pictures; }

    // True when a thumbnail or the preview is being made for the entry, or making the
    // thumbnail failed.
    bool isBusyOrFailed(quint64 id) const;
    bool isFailed(quint64 id) const { return m_failed.contains(id); }
    // How many more jobs start() should get now to keep every thread busy.
    int freeSlots() const;

    bool makesPreview(quint64 id) const { return m_previews.value(id) != 0; }
    // True once the preview of the entry's file was asked for (until trimmed away).
    bool triedPreview(quint64 id) const { return m_previews.contains(id); }
    bool isPending(quint64 id) const { return m_pending.contains(id); }
    // True while the picture held for the entry is the preview, not the thumbnail.
    bool showsPreview(quint64 id) const { return m_showingPreview.contains(id); }
    // The thumbnail or preview held for the entry, null when there is none.
    QImage thumbnail(quint64 id) const { return m_cache.image(id); }
    bool hasThumbnail(quint64 id) const { return m_cache.contains(id); }

    // The entry's cell was painted with its picture.
    void shown(const PictureEntry &entry);
    // Keeps the pictures within the budget, those of the keep entries shown last always.
    void trimMemory(int keep);
    qint64 memoryInUse() const { return m_cache.bytes(); }
    void setMemoryBudget(qint64 bytes) { m_cache.setBudget(bytes); }
    // How many thumbnails of the present box the budget holds: judged by those held, else by
    // a square picture filling the box (more than a photo takes).
    int thumbnailsInBudget() const;

    void startPreview(const PictureEntry &entry);
    void start(const PictureEntry &entry);
    void forget(quint64 id);
    void forgetAll();

Q_SIGNALS:
    // A thumbnail or a preview for the entry is held now, its preview was dropped, or it
    // cannot be made (the cell shows the damage).
    void thumbnailReady(quint64 id);
    // The entry's file has no preview that fits; its thumbnail can be made now.
    void previewMissing(quint64 id);

private:
    void deliver(quint64 id, quint64 ticket, const QImage &thumbnail);
    void deliverPreview(quint64 id, quint64 ticket, const QImage &preview);
    const PictureEntry *entryWithId(quint64 id) const;
    QSize fittedSize(QSize picture) const;
    void shrinkToBox(const PictureEntry &entry);
    void hold(const PictureEntry &entry, QImage picture);

    QSize m_box;
    qreal m_devicePixelRatio = 1.0;
    QThreadPool m_pool;
    QPointer<const PictureList> m_pictures;
    quint64 m_nextTicket = 1;
    // Entry id to the ticket of the job under way for it.
    QHash<quint64, quint64> m_pending;
    QHash<quint64, quint64> m_failed;
    // Every entry whose preview was tried; the ticket while it is being made, else 0.
    QHash<quint64, quint64> m_previews;
    QSet<quint64> m_showingPreview;
    ThumbnailCache m_cache {qint64(64) << 20};
};
