#pragma once

#include "files/Outcome.h"
#include "files/OwnOutputs.h"
#include "files/RawNames.h"
#include "imaging/PictureStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class PictureList;
struct UnreadableFile;

// Called before each listed file is loaded: its path, its position counted from 1 and the
// number of files listed (those left out as no picture count too).
using PictureReadingProgress = std::function<void(const QString &path, int index, int count)>;

// What a reading can be told and asked while it goes on. Every hook runs on the reading's
// thread; none is needed.
struct PictureReadingHooks
{
    PictureReadingProgress progress;
    // Each folder before its entries are listed (with its separator).
    std::function<void(const QString &folder)> listing;
    // Asked before each folder is listed and each file is read; true ends the reading there.
    std::function<bool()> stopRequested;
    // Each file that could not be read, at once: the command line tells it as it goes.
    std::function<void(const UnreadableFile &file)> unreadable;
};

// A file that could not be read: what opening it found and why, as its entry holds them.
struct UnreadableFile
{
    QString path;
    PictureStatus status = PictureStatus::Unreadable;
    QString reason; // in German, as PictureFile::open gives it
    // No picture at all (folder junk such as .DS_Store or Thumbs.db): left out of the list,
    // where a damaged picture keeps its place.
    bool leftOut() const { return status == PictureStatus::NoPicture; }
    // "Kann Datei: ... nicht öffnen !" with the reason: how a front end tells it.
    QString message() const;
};

// What one reading did.
struct PicturesRead
{
    QStringList paths; // the files appended to the list, in its order
    // The files read without a picture, in reading order: those appended to the list and
    // those left out.
    QList<UnreadableFile> unreadable;
    int filesRead = 0; // the files appended and those left out
    int listed = 0; // how many files the listing gave (0 when it was stopped)
    bool listingComplete = false;
    bool stopped = false; // ended by stopRequested before the last file
    // Our own outputs in the target folder, left out unread (see readPictures), and that
    // folder as the note names it: below the picture folder, or the picture folder's name.
    int outputsLeftOut = 0;
    QString outputFolder;
    // The RAW+JPEG pairs whose other file the choice left out unread (see readPictures): they
    // count neither in listed nor as unreadable.
    RawPairs rawPairs = RawPairs::Jpeg;
    QList<RawPair> pairsLeftOut;

    // "155 Ausgaben in „web“ werden nicht eingelesen.", or nothing when none was left out:
    // said once a reading, in the status bar or on stderr.
    QString outputsLeftOutNote() const;
    // "12 RAW-Dateien neben ihrem JPEG werden nicht eingelesen.", or the JPEGs beside their
    // raw, or nothing when no file of a pair was left out: said once a reading, beside the
    // note on the outputs, never as a message box.
    QString pairsLeftOutNote() const;
    // Both notes of what the reading left out unread, in one line, or nothing.
    QString leftOutNote() const;
};

// Whether pictures can be read from folder; the Problem says why not, in German: an empty
// text (which would read the whole file system), a folder that does not exist, a file, a
// folder that cannot be read.
Outcome<void> checkPictureFolder(const QString &folder);

// Reads the pictures of a folder as the main window and the command line both read them:
// lists the folder (with subfolders when asked, filtered and ordered by the prefix), then
// appends one entry per file to the list, in that order, loading only its header and opening
// each file once. A picture that cannot be opened stays in the list without a picture; a file
// that is no picture at all (PictureStatus::NoPicture) is left out. Either goes to the
// unreadable hook at once, when there is one, and the result names it either way. The folder
// is used as given, so a caller that wants absolute paths passes an absolute folder. A stop
// keeps what was appended until then.
//
// When the target folder of outputs is folder itself or lies inside it, the files there whose
// names a run of those settings writes are left out before anything is read: a run must never
// take its own copies for photos. They count in outputsLeftOut, not in listed; every other
// file of that folder is read as usual.
//
// A RAW+JPEG pair (findRawPairs, of regular files only) is one picture: rawPairs says which of
// its two files is read, and the other is left out unread (pairsLeftOut); with RawPairs::Both
// each is a picture.
//
// Runs on the calling thread, which may be a worker: nothing but the list and the hooks is
// touched, and nothing is shown from here.
PicturesRead readPictures(const QString &folder, bool subfolders, const QString &prefix,
                          PictureList &list, const PictureReadingHooks &hooks = {},
                          const OwnOutputs &outputs = {}, RawPairs rawPairs = RawPairs::Jpeg);

// One message for all the files of a reading that could not be read, or nothing when every
// file could: "Kann N von M Dateien nicht öffnen:", then the first of their paths, one a line
// (the reason too when there is only one), and how many more there are.
QString unreadableFilesMessage(const PicturesRead &read);
