#pragma once

#include "files/Outcome.h"

#include <QString>

// The desktop's trash, the freedesktop.org one that file managers show and restore from. The
// moving is QFile::moveToTrash; what this adds is knowing beforehand whether it can work, so
// that a question can say "deleted for good" before anything is touched. Stateless but for
// the tests' switch; callable from any thread.
class Trash
{
public:
    // The trash folder that QFile::moveToTrash takes for the files of folder, when a rename
    // can take them there: the home trash ($XDG_DATA_HOME/Trash, its data folder made when
    // missing) for a folder on the home's file system, else $topdir/.Trash/$uid or
    // $topdir/.Trash-$uid, else the home trash again. Empty when that trash is on another
    // device than folder (a rename cannot cross) or cannot be made or written.
    static QString folderFor(const QString &folder);

    // Moves the file at path (never a link or a folder: QFile follows links to look at them)
    // into the trash with its .trashinfo. The Problem (the reason in German, errno where Qt
    // kept one) when it stays where it was; it is never copied and never deleted.
    static Outcome<void> moveToTrash(const QString &path);

    // Makes folderFor find no trash anywhere; for the tests of a file system without one.
    static void forceUnavailable(bool force);
};
