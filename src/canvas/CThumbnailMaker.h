#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

class CBild;

// Makes the thumbnails of image records on a thread pool, so that painting never waits
// for a picture to be decoded. The user-interface thread asks for one record at a time;
// the finished thumbnail is put into the record's m_pDisplayBitmap on the user-interface
// thread, and only when the record is still the one that was asked for: a record that was
// forgotten meanwhile (removed, or the list read again) never gets it, even if a new record
// now lives at the same address.
//
// Every function is called on the user-interface thread. The destructor waits for the
// jobs that are running; it drops those still queued.
class CThumbnailMaker : public QObject
{
    Q_OBJECT

public:
    explicit CThumbnailMaker(QSize box, QObject *parent = nullptr);
    ~CThumbnailMaker() override;

    // True when a thumbnail is being made for the record, or making it failed.
    bool IsBusyOrFailed(const CBild *record) const;
    bool IsFailed(const CBild *record) const;
    // How many more jobs Start() should get now to keep every thread busy.
    int FreeSlots() const;

    void Start(CBild *record);
    void Forget(const CBild *record);
    void ForgetAll();

Q_SIGNALS:
    void ThumbnailReady(CBild *record);

private:
    void Deliver(CBild *record, quint64 ticket, const QImage &thumbnail);

    QSize m_box;
    QThreadPool m_pool;
    quint64 m_nNextTicket = 1;
    QHash<const CBild *, quint64> m_pending;
    QHash<const CBild *, quint64> m_failed;
};
