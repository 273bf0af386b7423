#pragma once

#include "browser/PictureReading.h"

#include <QStringList>

class ModeArguments;
class PictureList;
class QTextStream;

// The reading that `list` and `convert` make of the folder named on their command line: the
// window's own reading (readPictures) into list, then the order --order asks for
// (CommandLineOrder). The notes on the prefix and on a saved order go to err; hooks tell the
// unreadable files as the mode wants them told. folder is the canonical form of the folder
// named (canonicalFolder), so that the messages name the pictures wherever the program was
// started and a saved order is found by the folder the window saved it for. Gives the paths
// of the list's entries in their final order. Our own outputs in the target folder of outputs
// are left out, and so is the file of each RAW+JPEG pair that rawPairs does not take; err says
// each once.
QStringList readForCommandLine(const ModeArguments &arguments, const QString &folder,
                               PictureList &list, const PictureReadingHooks &hooks,
                               QTextStream &err, const OwnOutputs &outputs = {},
                               RawPairs rawPairs = RawPairs::Jpeg);
