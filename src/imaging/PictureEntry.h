#pragma once

#include "imaging/PictureFile.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

// One picture of the list: the file's header (never its decoded pixels) or why it could not
// be read, and its path. What a view shows of it (thumbnail, mark, focus) is the view's, kept
// by the entry's id().
//
// Created, loaded and deleted on the user-interface thread. While a conversion runs its
// workers read m_file and m_path; the list does not change then. m_file is immutable and
// shared, so those reads need no lock.
class PictureEntry
{
public:
    PictureEntry() = default;
    virtual ~PictureEntry() = default;
    PictureEntry(const PictureEntry &) = delete;
    PictureEntry &operator=(const PictureEntry &) = delete;

    // Forgets the previous picture and its path, then reads the header of the file, opening
    // it once. True when it is a picture. On failure the entry is left without picture and
    // with an empty path, m_status and m_reason say why, and m_listedPath keeps the file all
    // the same; telling the user is the caller's choice (see cannotOpenText).
    bool loadFromFile(const QString &path);
    // The message for a file that cannot be opened, "Kann Datei: <path> nicht öffnen !", with
    // the reason on a line of its own when there is one.
    static QString cannotOpenText(const QString &path, const QString &reason);

    // Given when the entry is made and never given again, so that work keyed by it (the
    // thumbnails) cannot land in a later entry that happens to get the same address.
    quint64 id() const { return m_id; }

    bool hasImage() const { return m_file != nullptr; }
    // The upright size of the picture; empty when there is none.
    QSize size() const { return m_file ? m_file->size() : QSize(); }
    // The size as the user sees it: upright and then turned by m_quarterTurns.
    QSize shownSize() const;

    std::shared_ptr<const PictureFile> m_file; // null before a successful load
    QString m_path; // non-empty exactly when m_file is set
    // The file the entry was read from, also when it could not be read: it is still the
    // user's, and no run may write over it.
    QString m_listedPath;
    // What the last load found; Unreadable before the first, when nothing has been read.
    PictureStatus m_status = PictureStatus::Unreadable;
    QString m_reason; // why the last load failed, in German; empty after a successful one
    // The user's quarter turns clockwise on top of the EXIF orientation, 0..3; changed only
    // through PictureList::turn (a step of the order history, or a saved order restored).
    int m_quarterTurns = 0;

private:
    static quint64 nextId()
    {
        // Entries are also made on the reading thread.
        static std::atomic<quint64> next {1};
        return next++;
    }

    const quint64 m_id = nextId();
};
