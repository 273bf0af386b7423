#pragma once

#include "files/ProtectedFiles.h"

#include <QString>

#include <functional>

class Prompt;

// The steps before a run writes anything into the target folder: the question about the
// files already there, and the creating of the folder. Called on the user-interface thread
// (or the command line's main thread), before the run starts; every message goes through
// the prompt.
class TargetFolder
{
public:
    // Whether a file name is one that the run itself writes (ConversionSettings::isOutputName).
    using OutputNameTest = std::function<bool(const QString &fileName)>;

    // Asks what becomes of the files directly in target (its text as typed). When the
    // target is the picture folder sourceDir, only whether they may be overwritten
    // (Yes/No, No default; No calls the run off). Otherwise whether they are to be deleted
    // (Yes/No/Cancel, No default): Yes moves them into the desktop trash, No keeps them,
    // Cancel calls the run off. Where the target's file system has no trash (Trash::folderFor)
    // the question says they go for good, and Yes deletes them. Links are deleted themselves
    // either way, never trashed and never followed. The question names up to five of the
    // files that isOutput does not claim (all, without it), so the user sees what else Yes
    // touches; what went into the trash is noted through the prompt. Returns false when the
    // run is called off, or when a file could not be trashed or deleted (shown, with the
    // file and the reason; such a file stays). A folder that holds no file (or does not
    // exist yet) is not asked about.
    //
    // The folders are compared as the real folders they name, so the picture folder typed
    // with "/" at the end, "./", ".." or through a link still counts as the picture folder.
    // A file of sources is never deleted, whatever the answer.
    static bool prepareTargetFolder(const QString &target, const QString &sourceDir,
                                    const ProtectedFiles &sources, Prompt &prompt,
                                    const OutputNameTest &isOutput = {});

    // Deletes every entry of the folder that is not a real folder: files, and links of every
    // kind themselves (a dangling one too, a link to a folder too), never what they point
    // at; never one of sources, never a temporary file of ours (removeLeftovers clears
    // those). True when every entry meant to go is gone; a failure does not stop the others,
    // and the first one is described in *failure (the file and the reason) when given.
    static bool deleteFilesInFolder(QString folder, bool recursive,
                                    const ProtectedFiles &sources = ProtectedFiles(),
                                    QString *failure = nullptr);

    // The entries that deleteFilesInFolder would delete (sources aside): the number the
    // question names.
    static int countFiles(const QString &folder);

    // Removes the temporary files and folders that a killed run left in the folder. Only for
    // a folder whose lock the caller holds, so no live run's files are taken.
    static void removeLeftovers(const QString &folder);

    // Creates every missing level of target (a relative one below the current folder), each
    // level made without following a link. On failure shows "Verzeichnis: %s kann nicht
    // angelegt werden: " with the reason and returns false; the run then does not start.
    static bool createTargetFolder(const QString &target, Prompt &prompt);

    // Whether the two texts name the same existing folder, or, where one does not exist,
    // the same absolute path once "." and ".." are resolved and a trailing "/" dropped.
    static bool isSameFolder(const QString &a, const QString &b);
};
