#pragma once

#include "cli/ListOrder.h"
#include "files/SavedOrder.h"

#include <QList>
#include <QStringList>

class PictureList;

// Puts the pictures read from a folder in the order asked for, for the command line as for
// the window: by name, by capture time, or as the window saved it for the folder.
class PictureArrangement
{
public:
    // The indices of paths (the files read from folder, in reading order) in the chosen
    // order; with Saved only those the saved order keeps, and notes (German, for stderr) say
    // how many were new or gone, or why no saved order was used.
    static QList<int> arrange(ListOrder order, const QString &folder, bool subfolders,
                              const QString &prefix, const QStringList &paths, QStringList *notes);
    // Fits a saved order to the files read from folder (see SavedOrder::restore); a new
    // picture goes where the saved order's rule puts it.
    static OrderRestore restore(const SavedOrder &saved, const QString &folder,
                                const QStringList &paths);
    // Leaves in list only the entries at the indices of order, in that order; the others are
    // deleted.
    static void apply(PictureList &list, const QList<int> &order);
    // The paths relative to folder, the names the rules compare.
    static QStringList relativeNames(const QString &folder, const QStringList &paths);
    static QList<qint64> captureTimes(const QStringList &paths);
};
