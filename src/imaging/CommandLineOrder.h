#pragma once

#include "cli/ListOrder.h"

#include <QString>
#include <QStringList>

class PictureList;

// Puts a list just read in full from folder (its canonical path) in the order a command-line
// mode was asked for (--order): as read, by name, by capture time, or as the window saved it
// for the folder, setting and prefix, through the same OrderKeeper the window uses.
class CommandLineOrder
{
public:
    // The lines for stderr (German): with Saved, how many pictures were new to the saved
    // order, gone from the folder or removed, or why none was used; else none.
    static QStringList apply(ListOrder order, PictureList &list, const QString &folder,
                             bool subfolders, const QString &prefix);

private:
    static QStringList restoreSaved(PictureList &list, const QString &folder, bool subfolders,
                                    const QString &prefix);
};
