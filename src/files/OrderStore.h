#pragma once

#include "files/FileIdentity.h"
#include "files/Outcome.h"
#include "files/SavedOrder.h"

#include <QString>

#include <optional>

// Where the order of a folder is kept: one file for each folder (its real path), subfolder
// setting and prefix, in the user's state folder ($XDG_STATE_HOME/pixwand, by default
// ~/.local/state/pixwand), never in the picture folder, which may be read-only or shared.
// Written atomically (AtomicFile: a new file under an unpredictable name, flushed to disk,
// renamed into place), so a kill leaves the old order or the new one.
//
// Two windows (or a window and a second program) may keep the order of one folder. A store
// remembers which file it last read or wrote; a save that finds another one there since (the
// other window saved, or a file rewritten in place) does not overwrite it but says so, and keeps
// saying so until the folder is read again, which takes the other window's order. The check and the
// write hold a lock on the state folder, so that no other save slips in between.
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

    // The order kept; nothing when none was saved. A file that is damaged, belongs to
    // another folder or is no regular file of ours (a link, a pipe, a folder, far too big) is a
    // Problem that says so in German, naming the file; it is never followed or waited on.
    Outcome<std::optional<SavedOrder>> load();
    // Puts folder, setting and prefix into order and writes it; the reason in German when it
    // cannot be written, or when another order was saved there since this store last read or
    // wrote the file (replacedText()).
    Outcome<void> save(SavedOrder order);

    // The reason a save gives when another window saved the order since.
    static QString replacedText();

private:
    // What stands under the file's name now: nothing, or the identity of what stands there.
    std::optional<FileIdentity> onDisk() const;
    Outcome<void> write(const SavedOrder &order);

    QString m_realFolder;
    bool m_subfolders;
    QString m_prefix;
    QString m_filePath;
    bool m_looked = false; // whether this store has read or written the file yet
    std::optional<FileIdentity> m_known; // what it found or left there: nothing, or that file
};
