/*
 * Settles what happens to files already in the target folder and creates that folder if needed.
 * PrepareTargetFolder counts the files, compares the target with the picture folder and picks the
 * question to match; only a Yes for a different folder leads to deleting.
 */
#include "CTargetFolder.h"

#include "files/FolderScan.h"
#include "framework/IPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString realFolder(const QString &text)
{
    const QFileInfo info(text.isEmpty() ? QStringLiteral("/") : text);
    // Qt gives an empty canonical path for a folder that does not exist; the fallback then tidies
    // the text alone, turning "/a/x/../b" into "/a/b" without following links.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString questionText(const QString &strTarget, int nFiles, bool bSameFolder)
{
    const QString question = bSameFolder
            ? QStringLiteral("Sollen diese Dateien überschieben werden?")
            : QStringLiteral("Sollen diese Dateien gelöscht werden?");
    return QStringLiteral("Im Verzeichnis \"%1\" stehen %2 Dateien.\n").arg(strTarget).arg(nFiles)
            + question;
}

} // namespace

bool CTargetFolder::IsSameFolder(const QString &a, const QString &b)
{
    return realFolder(a) == realFolder(b);
}

bool CTargetFolder::PrepareTargetFolder(const QString &strTarget, const QString &strSourceDir,
                                        const CProtectedFiles &sources, IPrompt &prompt)
{
    int nFiles = 0;
    CountFilesInFolder(strTarget, QStringLiteral("*.*"), false, &nFiles);
    // Here Yes only permits overwriting; nothing is deleted in the picture folder.
    if (IsSameFolder(strTarget, strSourceDir)) {
        return prompt.ask(questionText(strTarget, nFiles, true), IPrompt::Yes | IPrompt::No,
                          IPrompt::No)
                == IPrompt::Yes;
    }
    const IPrompt::Button answer
            = prompt.ask(questionText(strTarget, nFiles, false),
                         IPrompt::Yes | IPrompt::No | IPrompt::Cancel, IPrompt::No);
    if (answer == IPrompt::Cancel)
        return false;
    // No skips the deleting and goes on to true, with the files left in place.
    if (answer == IPrompt::Yes && !DeleteFilesInFolder(strTarget, false, sources)) {
        prompt.show(QStringLiteral("Nicht alle Dateien konnten gelöscht werden."));
        return false;
    }
    return true;
}

bool CTargetFolder::DeleteFilesInFolder(QString strFolder, bool bRecursive,
                                        const CProtectedFiles &sources)
{
    QStringList files;
    ListFilesInFolder(strFolder, bRecursive, &files);
    bool bAllDeleted = true;
    for (const QString &file : files) {
        // A skipped source is no failure, so the result can be true with files still in the
        // folder.
        if (sources.contains(file))
            continue;
        if (!QFile::remove(file))
            bAllDeleted = false;
    }
    return bAllDeleted;
}

bool CTargetFolder::CreateTargetFolder(const QString &strTarget, IPrompt &prompt)
{
    // The folder is looked for first because mkdir fails on one that exists. A missing parent also
    // makes it fail.
    if (QFileInfo(strTarget).isDir() || QDir().mkdir(strTarget))
        return true;
    prompt.show(QStringLiteral("Verzeichnis: %1 kann nicht angelegt werden.").arg(strTarget));
    return false;
}
