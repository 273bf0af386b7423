#pragma once

#include "files/Outcome.h"

#include <QByteArray>
#include <QString>

// The desktop's trash, the freedesktop.org one that file managers show and restore from, done
// by hand: QFile::moveToTrash follows links, trusts any .Trash-$uid it finds, reaches only names
// that are UTF-8 and loops for ever when the trash cannot be written. Here every level is opened
// without following a link, a trash on another file system is taken only as the freedesktop
// rules allow it, names stay bytes, and the .trashinfo is written completely before the file
// moves. Stateless but for the tests' switch; callable from any thread.
//
// The trash for a file of a folder: the home trash ($XDG_DATA_HOME/Trash) when the folder is on
// its file system; else, on the folder's own file system (its top folder $topdir),
// $topdir/.Trash/$uid when .Trash is a real folder with the sticky bit, else $topdir/.Trash-$uid.
// A .Trash/$uid or .Trash-$uid that is there already is taken only when it is a real folder of
// ours with mode 0700; made by us, it gets that mode. Its files and info are real folders of ours.
class Trash
{
public:
    // The trash folder that takes the files of folder, its levels made where missing and a
    // file written into its info folder and removed again as a test. The Problem says in
    // German why no trash can take them (none on that file system, one that is not ours,
    // one that cannot be written); nothing has then been moved.
    static Outcome<QString> folderFor(const QString &folder);

    // Moves the entry name (raw bytes; never a link or a folder) of the folder open as
    // folderFd, which is folderPath, into the trash: its .trashinfo (Path= the absolute
    // path's bytes, percent-encoded) is written exclusively, checked and synced first, and
    // removed again when the move fails. The Problem (the reason in German, errno where there
    // is one) when the file stays where it was; it is never copied and never deleted.
    static Outcome<void> moveToTrash(int folderFd, const QByteArray &name,
                                     const QString &folderPath);

    // Makes folderFor find no trash anywhere; for the tests of a file system without one.
    static void forceUnavailable(bool force);
};
