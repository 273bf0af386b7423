#pragma once

#include "cli/CommandMode.h"

// `pixwand list [--subfolders] [--prefix TEXT] [--order ...] FOLDER`: prints, one path a line
// below the folder's canonical path, the list of files that reading pictures from FOLDER with
// those choices gives, in the order asked for.
class ListMode : public CommandMode
{
public:
    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
