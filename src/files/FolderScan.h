#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The file-system operations that decide which files become pictures and in which order.
// All of them are stateless and safe to call from any thread.

// Appends the complete path of every file in folder (with recursive, of every file in
// every subfolder too, a subfolder's files where the subfolder stands among its parent's
// entries). The entries of each folder come by name without regard to case. An empty text
// lists the root folder; a folder that cannot be read adds nothing. Each real folder is
// entered once, so a link back into the tree cannot recurse without end. Every entry that is
// not a folder is listed, links followed: files, and also links to nothing, pipes and devices,
// which the reading names and leaves out without opening them; so is a subfolder whose path is
// too long (4096 bytes and more) to be entered. The program's own temporary files
// (AtomicFile::isTemporaryName) are never listed.
//
// A listing of a big tree takes its time: visit, when given, is told each folder (with its
// separator) before its entries are read, and ends the listing by returning false; the files
// found until then stay. Returns false exactly when the visitor ended the listing.
using FolderVisitor = std::function<bool(const QString &folder)>;
bool listFilesInFolder(QString folder, bool recursive, QStringList *files,
                       const FolderVisitor &visit = {});

// How many regular files (or links to one) right in folder have names that match mask ('*'
// and '?', without regard to case, "*.*" also matching names without a dot); 0 when the
// folder cannot be read.
int countMatchingFiles(const QString &folder, const QString &mask);

// True when name matches a file-search mask with the wildcard rules above.
bool matchesFileMask(const QString &name, const QString &mask);

// Keeps only the paths whose file name begins with prefix (letters A to Z without regard
// to case, every other character exactly) and puts them into logical order; when no name
// begins with the prefix, files stays as it is.
void filterAndSortByPrefix(QStringList &files, const QString &prefix);

// Whether the file name of any of paths begins with prefix (as filterAndSortByPrefix
// compares). When none does, every file is taken; the user is told so with
// noNameBeginsWithText, before a run, so a typing error does not pass unseen.
bool anyNameBeginsWith(const QStringList &paths, const QString &prefix);
QString noNameBeginsWithText(const QString &prefix);

// The ordered list of files that reading pictures from folder gives: the listing, then,
// when prefix is not empty, the prefix filter and logical order. visit as above;
// *complete, when given, says whether the listing ran to its end.
QStringList listPictureFiles(const QString &folder, bool recursive, const QString &prefix,
                             const FolderVisitor &visit = {}, bool *complete = nullptr);

// Splits a path into folder with its separators, file name up to its last dot and extension
// from that dot. A part longer than a whole Linux path (4096) empties all three.
void splitPath(const QString &path, QString &dir, QString &name, QString &ext);
