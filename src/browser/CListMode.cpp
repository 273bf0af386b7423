/*
 * Prints the picture files of one folder to out in the order ListPictureFiles gives them. The run
 * goes from parsing through the folder check and the listing to the output, and each step can end
 * it with its own exit code: what parse returns, usageExitCode for a folder problem, 1 for failed
 * output, 0 for a full list.
 */
#include "CListMode.h"

#include "app/ModeArguments.h"
#include "browser/PictureReading.h"
#include "files/FolderScan.h"

#include <QCommandLineOption>
#include <QFileInfo>
#include <QTextStream>

namespace {

QStringList orderedPictureFiles(const QString &folder, bool subfolders, const QString &prefix)
{
    // Absolute, so that the printed paths do not depend on where the program was started.
    const QString absolute = folder.isEmpty() ? folder : QFileInfo(folder).absoluteFilePath();
    return ListPictureFiles(absolute, subfolders, prefix);
}

} // namespace

QString CListMode::summary() const
{
    return QStringLiteral("listet die Dateien eines Bilderverzeichnisses in der Reihenfolge des "
                          "Einlesens");
}

int CListMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    ModeArguments arguments(*this, QStringLiteral("FOLDER"), QStringLiteral("Bilderverzeichnis."));
    arguments.addPictureFolderOptions();
    const QCommandLineOption nullEnded(
            {QStringLiteral("0"), QStringLiteral("null")},
            QStringLiteral("Jeden Namen mit einem NUL-Byte statt einem Zeilenende abschließen "
                           "(für Namen mit Zeilenumbruch, wie find -print0)."));
    // Has to be known to the parser before parse runs, or -0 would be an unknown option.
    arguments.parser().addOption(nullEnded);
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    if (const QString problem = pictureFolderProblem(arguments.positional()); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const QStringList files = orderedPictureFiles(arguments.positional(), arguments.subfolders(),
                                                  arguments.prefix());
    // Built from a QChar, so the string holds one NUL character; a plain C string would end at it
    // and be empty.
    const QString end
            = arguments.parser().isSet(nullEnded) ? QString(QChar(0)) : QStringLiteral("\n");
    for (const QString &file : files)
        out << file + end;
    // The stream buffers, so a failed write may show in status() only after the flush.
    out.flush();
    // A full disk or a closed pipe must not pass for a complete list.
    if (out.status() != QTextStream::Ok) {
        err << QStringLiteral("Die Liste kann nicht vollständig ausgegeben werden.") << Qt::endl;
        return 1;
    }
    return 0;
}
