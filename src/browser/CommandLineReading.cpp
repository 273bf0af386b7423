/*
 * Fills list from a folder, then puts it in the order the arguments ask for, writing notes to err
 * on the way. Notes about the reading come before those about the order.
 */
#include "CommandLineReading.h"

#include "cli/ModeArguments.h"
#include "files/FolderScan.h"
#include "imaging/CommandLineOrder.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QTextStream>

QStringList readForCommandLine(const ModeArguments &arguments, const QString &folder,
                               PictureList &list, const PictureReadingHooks &hooks,
                               QTextStream &err, const OwnOutputs &outputs, RawPairs rawPairs)
{
    const PicturesRead read = readPictures(folder, arguments.subfolders(), arguments.prefix(), list,
                                           hooks, outputs, rawPairs);
    if (const QString note = read.outputsLeftOutNote(); !note.isEmpty())
        err << note << Qt::endl;
    if (const QString note = read.pairsLeftOutNote(); !note.isEmpty())
        err << note << Qt::endl;
    // An empty folder gets no such note, since there a missing prefix match would explain nothing.
    if (!arguments.prefix().isEmpty() && !read.paths.isEmpty()
        && !anyNameBeginsWith(read.paths, arguments.prefix()))
        err << noNameBeginsWithText(arguments.prefix()) << Qt::endl;
    for (const QString &note : CommandLineOrder::apply(arguments.order(), list, folder,
                                                       arguments.subfolders(), arguments.prefix()))
        err << note << Qt::endl;
    // Collected from list, not from read.paths, because apply works on list and read.paths knows
    // nothing of the new order.
    QStringList paths;
    for (int i = 0; i < list.size(); ++i)
        paths.append(list.at(i)->m_listedPath);
    return paths;
}
