#pragma once

#include "cli/CommandMode.h"

// `pixwand list [--subfolders] [--prefix TEXT] FOLDER`: prints, one absolute path a line,
// the ordered list of files that reading pictures from FOLDER with those choices gives.
class ListMode : public CommandMode
{
public:
    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
