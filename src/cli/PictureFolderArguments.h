#pragma once

#include "cli/ModeArguments.h"

// The arguments of a mode that reads a picture folder as the main window does and puts its
// pictures in order (list, convert): the folder as the one positional argument, named
// positionalName in the help, with --subfolders, --prefix and --order.
class PictureFolderArguments : public ModeArguments
{
public:
    PictureFolderArguments(const CommandMode &mode, const QString &positionalName);
};
