#pragma once

#include "files/Outcome.h"
#include "files/SavedOrder.h"

#include <QString>

#include <optional>

// Where the order of a folder is kept: one file for each folder (its real path), subfolder
// setting and prefix, in the user's state folder ($XDG_STATE_HOME/pixwand, by default
// ~/.local/state/pixwand), never in the picture folder, which may be read-only or shared.
// Written atomically (AtomicFile: a new file under an unpredictable name, flushed to disk,
// renamed into place), so a kill leaves the old order or the new one.
class OrderStore
{
public:
    // folder as the user named it or as canonicalFolder gave it: both are the same store.
    OrderStore(const QString &folder, bool subfolders, const QString &prefix);

    static QString stateFolder();
    // The file of this folder, setting and prefix.
    QString filePath() const { return m_filePath; }
    // The folder's real path, as the order file names it.
    QString realFolder() const { return m_realFolder; }

    // The order kept; nothing when none was saved. A file that is damaged or belongs to
    // another folder is a Problem that says so in German, naming the file.
    Outcome<std::optional<SavedOrder>> load() const;
    // Puts folder, setting and prefix into order and writes it; the reason in German when it
    // cannot be written.
    Outcome<void> save(SavedOrder order) const;

private:
    QString m_realFolder;
    bool m_subfolders;
    QString m_prefix;
    QString m_filePath;
};
