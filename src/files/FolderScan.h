#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The file-system operations that decide which files become pictures and in which order.
// All of them are stateless and safe to call from any thread.

// Appends the complete path of every file in strFolder (with bRecursive, of every file in
// every subfolder too, a subfolder's files where the subfolder stands among its parent's
// entries). The entries of each folder come by name without regard to case. An empty text
// lists the root folder; a folder that cannot be read adds nothing. Each real folder is
// entered once, so a link back into the tree cannot recurse without end. Only regular files
// (and links to them) are listed: a pipe or a device would block whoever opens it. The
// program's own temporary files (CAtomicFile::isTemporaryName) are never listed.
//
// A listing of a big tree takes its time: visit, when given, is told each folder (with its
// separator) before its entries are read, and ends the listing by returning false; the files
// found until then stay. Returns false exactly when the visitor ended the listing.
using FolderVisitor = std::function<bool(const QString &folder)>;
bool ListFilesInFolder(QString strFolder, bool bRecursive, QStringList *pFiles,
                       const FolderVisitor &visit = {});

// Adds to *pnCount the number of files in strFolder whose names match strMask ('*' and '?',
// without regard to case, "*.*" also matching names without a dot). With bRecursive it also
// descends into the subfolders whose names match the mask. Does not reset *pnCount.
void CountFilesInFolder(QString strFolder, const QString &strMask, bool bRecursive, int *pnCount);

// True when name matches a file-search mask with the wildcard rules above.
bool MatchesFileMask(const QString &name, const QString &mask);

// Keeps only the paths whose file name begins with strPrefix (letters A to Z without regard
// to case, every other character exactly) and puts them into logical order; when no name
// begins with the prefix, files stays as it is.
void FilterAndSortByPrefix(QStringList &files, const QString &strPrefix);

// The ordered list of files that reading pictures from strFolder gives: the listing, then,
// when strPrefix is not empty, the prefix filter and logical order. visit as above;
// *pComplete, when given, says whether the listing ran to its end.
QStringList ListPictureFiles(const QString &strFolder, bool bRecursive, const QString &strPrefix,
                             const FolderVisitor &visit = {}, bool *pComplete = nullptr);

// Splits a path into drive (always empty here), folder with its separators, file name up to
// its last dot and extension from that dot. A part longer than a whole Linux path (4096) empties
// all four.
void SplitPath(const QString &strPath, QString &strDrive, QString &strDir, QString &strName,
               QString &strExt);
