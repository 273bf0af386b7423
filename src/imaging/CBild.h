#pragma once

#include "imaging/CPicture.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class IPrompt;

// One picture of the list: the file's header (never its decoded pixels), the cached
// thumbnail of the canvas, the path and the mark of the mouse selection.
//
// Created, loaded, marked and deleted on the user-interface thread. While a conversion runs
// its workers read m_pImage and m_strPath; the list does not change then. m_pImage is
// immutable and shared, so those reads need no lock. m_pDisplayBitmap and m_bMarked belong
// to the user-interface thread.
class CBild
{
public:
    CBild() = default;
    virtual ~CBild() = default;
    CBild(const CBild &) = delete;
    CBild &operator=(const CBild &) = delete;

    // Forgets the previous picture, its thumbnail and its path, then reads the header of the
    // file. On failure shows "Kann Datei: <path> nicht öffnen !" through prompt (when there is
    // one) and leaves the record without picture and with an empty path; m_listedPath keeps
    // the file all the same. m_bMarked is kept.
    bool LoadFromFile(const QString &strPath, IPrompt *prompt);
    // The message for a file that cannot be opened, with the reason when there is one.
    static QString CannotOpenText(const QString &strPath, const QString &reason);

    bool hasImage() const { return m_pImage != nullptr; }
    // The upright size of the picture; empty when there is none.
    QSize size() const { return m_pImage ? m_pImage->size() : QSize(); }

    std::shared_ptr<const CPicture> m_pImage; // null before a successful load
    QImage m_pDisplayBitmap; // the canvas thumbnail, made on first paint
    QString m_strPath; // non-empty exactly when m_pImage is set
    // The file the record was read from, also when it could not be read: it is still the
    // user's, and no run may write over it.
    QString m_listedPath;
    bool m_bMarked = false;
};
