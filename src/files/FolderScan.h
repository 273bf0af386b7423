#pragma once

#include <QString>
#include <QStringList>

// The file-system operations that decide which files become pictures and in which order.
// All of them are stateless and safe to call from any thread.

// Appends the complete path of every file in strFolder (with bRecursive, of every file in
// every subfolder too, a subfolder's files where the subfolder stands among its parent's
// entries). The entries of each folder come by name without regard to case. An empty text
// lists the root folder; a folder that cannot be read adds nothing. Each real folder is
// entered once, so a link back into the tree cannot recurse without end. Only regular files
// (and links to them) are listed: a pipe or a device would block whoever opens it. The
// program's own temporary files (CAtomicFile::isTemporaryName) are never listed.
void ListFilesInFolder(QString strFolder, bool bRecursive, QStringList *pFiles);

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
// when strPrefix is not empty, the prefix filter and logical order.
QStringList ListPictureFiles(const QString &strFolder, bool bRecursive, const QString &strPrefix);

// Splits a path into drive (always empty here), folder with its separators, file name up to
// its last dot and extension from that dot. A part longer than a whole Linux path (4096) empties
// all four.
void SplitPath(const QString &strPath, QString &strDrive, QString &strDir, QString &strName,
               QString &strExt);
