#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the user decides about the files already in the target folder.
enum class ExistingFilesAnswer {
    Delete, // take them away (into the trash where there is one) before the run writes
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
    // Delete moves the files into the desktop trash; false where the folder's file system
    // has none and Delete takes them away for good.
    bool toTrash = true;
    // The names, in name order, of the files Delete takes away that the run would not write
    // itself: what the question warns about.
    QStringList others;

    // "Im Verzeichnis ... stehen N Dateien." and the question, in German, naming up to five
    // of the others.
    QString question() const;
};

// How the core asks; called once per start, on the caller's thread, before anything is
// deleted or written.
using ExistingFilesQuestion = std::function<ExistingFilesAnswer(const ExistingFiles &)>;
