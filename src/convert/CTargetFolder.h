#pragma once

#include "files/CProtectedFiles.h"

#include <QString>

class IPrompt;

// The steps before a run writes anything into the target folder: the question about the
// files already there, and the creating of the folder. Called on the user-interface thread
// (or the command line's main thread), before the run starts; every message goes through
// the prompt.
class CTargetFolder
{
public:
    // Asks what becomes of the files directly in strTarget (its text as typed). When the
    // target is the picture folder strSourceDir, only whether they may be overwritten
    // (Yes/No, No default; No calls the run off). Otherwise whether they are to be deleted
    // (Yes/No/Cancel, No default): Yes deletes them, No keeps them, Cancel calls the run off.
    // Returns false when the run is called off. A folder that holds no file (or does not
    // exist yet) is not asked about.
    //
    // The folders are compared as the real folders they name, so the picture folder typed
    // with "/" at the end, "./", ".." or through a link still counts as the picture folder.
    // A file of sources is never deleted, whatever the answer.
    static bool PrepareTargetFolder(const QString &strTarget, const QString &strSourceDir,
                                    const CProtectedFiles &sources, IPrompt &prompt);

    // Deletes every entry of the folder that is not a real folder: files, and links of every
    // kind themselves (a dangling one too, a link to a folder too), never what they point
    // at; never one of sources, never a temporary file of ours (RemoveLeftovers clears
    // those). True when every entry meant to go is gone; a failure does not stop the others.
    static bool DeleteFilesInFolder(QString strFolder, bool bRecursive,
                                    const CProtectedFiles &sources = CProtectedFiles());

    // The entries that DeleteFilesInFolder would delete (sources aside): the number the
    // question names.
    static int CountFiles(const QString &strFolder);

    // Removes the temporary files and folders that a killed run left in the folder. Only for
    // a folder whose lock the caller holds, so no live run's files are taken.
    static void RemoveLeftovers(const QString &strFolder);

    // Creates the last level of strTarget unless it exists. On failure shows "Verzeichnis: %s
    // kann nicht angelegt werden." and returns false; the run goes on all the same and its
    // kinds then fail at their first picture.
    static bool CreateTargetFolder(const QString &strTarget, IPrompt &prompt);

    // Whether the two texts name the same existing folder, or, where one does not exist,
    // the same absolute path once "." and ".." are resolved and a trailing "/" dropped.
    static bool IsSameFolder(const QString &a, const QString &b);
};
