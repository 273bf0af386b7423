#pragma once

#include "convert/ExistingFiles.h"
#include "files/Outcome.h"
#include "files/ProtectedFiles.h"

#include <QString>

#include <functional>

// What clearing the target folder did: the files moved into the trash, which the command
// line notes (a window says nothing: its user has just answered).
struct ClearedFiles
{
    int trashed = 0;
    QString trash; // the trash folder they went to
    // "In den Papierkorb verschoben: N Dateien (folder)", or nothing when none went there.
    QString trashNote() const;
    // What the run's end says: "N Dateien in den Papierkorb verschoben." ("1 Datei"), or
    // nothing when none went there.
    QString trashedText() const;
};

// The steps before a run writes anything into the target folder: the question about the
// files already there, and the creating of the folder. Called on the user-interface thread
// (or the command line's main thread), before the run starts; nothing here shows anything:
// failures come back as a Problem, the question goes to the caller's callback.
class TargetFolder
{
public:
    // Whether a file name is one that the run itself writes (ConversionSettings::isOutputName).
    using OutputNameTest = std::function<bool(const QString &fileName)>;

    // Asks through ask what becomes of the files directly in target. When the target is the
    // picture folder sourceFolder (isSourceFolder), only whether they may be overwritten:
    // Keep goes on, anything else calls the run off. Otherwise Delete and Purge move them into
    // the desktop trash, Keep keeps them, CallOff calls the run off. Where no trash can take
    // them (Trash::folderFor, its reason in the question) only Purge deletes them for good;
    // Delete then deletes nothing and returns the Problem with that reason. Links are deleted
    // themselves either way, never trashed and never followed. The question names the files
    // that isOutput does not claim (all, without it), so the user sees what else Delete
    // touches, and the gallery page (kGalleryPageName) first among them whatever isOutput
    // says: no run writes it, and "Ja" takes it too. A folder that holds no file (or does not exist
    // yet) is not asked about.
    //
    // A Problem when a file could not be trashed or deleted (the file and the reason; such
    // a file stays), and one without a reason when the run is called off: nothing to show.
    // A file of sources is never deleted, whatever the answer.
    static Outcome<ClearedFiles> prepareTargetFolder(const QString &target,
                                                     const QString &sourceFolder,
                                                     const ProtectedFiles &sources,
                                                     const ExistingFilesQuestion &ask,
                                                     const OutputNameTest &isOutput = {});

    // The entries that the question counts: files and links directly in the folder, not
    // folders and not our temporary files.
    static int countFiles(const QString &folder);

    // Removes the temporary files and folders that a killed run left in the folder. Only for
    // a folder whose lock the caller holds, so no live run's files are taken.
    static void removeLeftovers(const QString &folder);

    // Creates every missing level of target (a relative one below the current folder), each
    // level made without following a link. The Problem says "Verzeichnis: %s kann nicht
    // angelegt werden: " with the reason; the run then does not start.
    static Outcome<void> createTargetFolder(const QString &target);

    // The one answer to "is the target the picture folder?": whether the two texts name the
    // same existing folder, or, where one does not exist, the same absolute path once "."
    // and ".." are resolved and a trailing "/" dropped. So the picture folder typed with "/"
    // at the end, "./", ".." or through a link still counts as the picture folder.
    static bool isSourceFolder(const QString &target, const QString &sourceFolder);
};
