#include "CListMode.h"

#include "app/ModeArguments.h"
#include "browser/PictureReading.h"
#include "files/FolderScan.h"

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
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    if (const QString problem = pictureFolderProblem(arguments.positional()); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const QStringList files = orderedPictureFiles(arguments.positional(), arguments.subfolders(),
                                                  arguments.prefix());
    for (const QString &file : files)
        out << file << '\n';
    out.flush();
    return 0;
}
