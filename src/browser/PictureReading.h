#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CBildArray;
class IPrompt;

// Called before each listed file is loaded: its path, its position counted from 1 and the
// number of files listed (those left out as no picture count too).
using PictureReadingProgress = std::function<void(const QString &path, int index, int count)>;

// Why pictures cannot be read from folder, in German, or nothing when they can: an empty
// text (which would read the whole file system), a folder that does not exist, a file, a
// folder that cannot be read.
QString pictureFolderProblem(const QString &folder);

// Reads the pictures of a folder as the main window and the command line both read them:
// lists the folder (with subfolders when asked, filtered and ordered by the prefix), then
// appends one record per file to the list, in that order, loading only its header. A picture
// that cannot be opened stays in the list without a picture; a file that is no picture at
// all (see isNoPicture) is left out. The prompt has said why for both. The folder is used as
// given, so a caller that wants absolute paths passes an absolute folder. Returns the paths
// of the records appended. Runs on the calling thread; the prompt may be asked from it.
QStringList readPictures(const QString &folder, bool subfolders, const QString &prefix,
                         CBildArray &list, IPrompt &prompt,
                         const PictureReadingProgress &progress = {});
