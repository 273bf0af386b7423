#include "ListMode.h"

#include "browser/PictureReading.h"
#include "cli/PictureFolderArguments.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/PictureArrangement.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFile.h"

#include <QCommandLineOption>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The files reading pictures keeps: a file that is no picture at all is reported on err and
// left out, as the window and the conversion leave it out.
QStringList orderedPictureFiles(const QString &folder, bool subfolders, const QString &prefix,
                                QTextStream &err)
{
    // Absolute, so that the printed paths do not depend on where the program was started.
    const QString absolute = folder.isEmpty() ? folder : QFileInfo(folder).absoluteFilePath();
    QStringList pictures;
    for (const QString &file : listPictureFiles(absolute, subfolders, prefix)) {
        // Judged by the same opening the reading makes, so the two never disagree.
        if (const PictureOpening opening = PictureFile::open(file);
            opening.status == PictureStatus::NoPicture)
            err << PictureEntry::cannotOpenText(file, opening.reason) << Qt::endl;
        else
            pictures << file;
    }
    return pictures;
}

} // namespace

QString ListMode::summary() const
{
    return QStringLiteral("listet die Dateien eines Bilderverzeichnisses in der Reihenfolge des "
                          "Einlesens");
}

int ListMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    PictureFolderArguments arguments(*this, QStringLiteral("FOLDER"));
    const QCommandLineOption nullEnded(
            {QStringLiteral("0"), QStringLiteral("null")},
            QStringLiteral("Jeden Namen mit einem NUL-Byte statt einem Zeilenende abschließen "
                           "(für Namen mit Zeilenumbruch, wie find -print0)."));
    arguments.parser().addOption(nullEnded);
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    if (const Outcome<void> usable = checkPictureFolder(arguments.positional()); !usable) {
        err << usable.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    QStringList files = orderedPictureFiles(arguments.positional(), arguments.subfolders(),
                                            arguments.prefix(), err);
    if (!arguments.prefix().isEmpty() && !files.isEmpty()
        && !anyNameBeginsWith(files, arguments.prefix()))
        err << noNameBeginsWithText(arguments.prefix()) << Qt::endl;
    if (arguments.order() != ListOrder::Reading) {
        QStringList notes;
        const QList<int> order = PictureArrangement::arrange(
                arguments.order(), QFileInfo(arguments.positional()).absoluteFilePath(),
                arguments.subfolders(), arguments.prefix(), files, &notes);
        for (const QString &note : std::as_const(notes))
            err << note << Qt::endl;
        QStringList ordered;
        for (int index : order)
            ordered.append(files.at(index));
        files = ordered;
    }
    const QString end
            = arguments.parser().isSet(nullEnded) ? QString(QChar(0)) : QStringLiteral("\n");
    // The names' own bytes, also where they are not UTF-8 (see RawPath). A full disk or a
    // closed pipe must not pass for a complete list.
    out.flush();
    QIODevice *device = out.device();
    bool written = device != nullptr && out.status() == QTextStream::Ok;
    for (const QString &file : files) {
        const QByteArray bytes = encodePath(file + end);
        written = written && device->write(bytes) == bytes.size();
    }
    if (auto *file = qobject_cast<QFile *>(device))
        written = written && file->flush();
    if (!written) {
        err << QStringLiteral("Die Liste kann nicht vollständig ausgegeben werden.") << Qt::endl;
        return 1;
    }
    return 0;
}
