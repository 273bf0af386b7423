#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the user decides about the files already in the target folder.
enum class ExistingFilesAnswer {
    Delete, // move them into the trash before the run writes; where no trash can take them,
            // nothing is deleted and the run is called off with the reason
    Purge, // as Delete, but where no trash can take them they are deleted for good
    Keep, // leave them; the run writes over those of its own names
    CallOff, // start no run
};

// The one question a conversion asks before it starts, as the core found it: the files
// directly in the target folder. The core fills it in and acts on the answer; a front end
// shows question() and answers.
struct ExistingFiles
{
    QString target; // the folder as the run writes into it
    int count = 0; // its files (links too), not counting folders and our temporary files
    // The target is the picture folder: its files may only be written over (Keep) or the run
    // called off. Delete counts as CallOff there, so no picture is ever deleted.
    bool sourceFolder = false;
    // Why no trash can take the files (in German), empty where one can: then the question
    // asks whether to delete them for good, naming this, and only Purge takes them away.
    QString noTrash;
    // Of count, the links: into the trash they do not go (see TargetFolder), Delete deletes
    // them themselves, and the question says so.
    int links = 0;
    // The names of the files Delete takes away that the run would not write itself, the
    // gallery page first, the others in name order: what the question warns about.
    QStringList others;

    // "Im Verzeichnis ... stehen N Dateien." (or "steht 1 Datei.") and the question, in
    // German, naming up to five of the others: whether they may be moved into the trash, or
    // where no trash can take them, deleted for good; for the picture folder, overwritten.
    QString question() const;
    // What Delete meets where no trash can take the files: that nothing was deleted, and why.
    QString noTrashRefusal() const;
};

// How the core asks; called once per start, on the caller's thread, before anything is
// deleted or written.
using ExistingFilesQuestion = std::function<ExistingFilesAnswer(const ExistingFiles &)>;
