/*
 * Registers the folder options and --order on construction, so a mode can go straight to parse().
 */
#include "PictureFolderArguments.h"

PictureFolderArguments::PictureFolderArguments(const CommandMode &mode,
                                               const QString &positionalName)
    : ModeArguments(mode, positionalName, QStringLiteral("Bilderverzeichnis."))
{
    addPictureFolderOptions();
    addOrderOption();
}
