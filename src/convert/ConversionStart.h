#pragma once

#include "convert/ConversionPlan.h"
#include "convert/ExistingFiles.h"
#include "convert/TargetFolder.h"
#include "files/Outcome.h"

#include <QString>

class PictureList;
class ConversionRun;

// The one way a conversion starts, for the dialog and the `convert` mode alike, with settings
// checked once into plan: refuses an empty target folder and an empty list, creates the
// folder and locks it for the whole run (a second run into it, in this or another process, is
// refused before it asks, deletes or writes anything), clears what a killed run left there,
// asks about the files already in it through ask, and starts the run. Every picture of the
// list is a protected source, also one that could not be read.
//
// The first Problem stops it, with nothing started; one without a reason means the user
// called the run off at the question: there is nothing to show. Runs on the caller's thread,
// before any work starts; the run reports through its signals. Nothing is shown from here.
Outcome<ClearedFiles> startConversionRun(ConversionRun &run, ConversionPlan plan,
                                         const PictureList &pictures, const QString &sourceFolder,
                                         const ExistingFilesQuestion &ask);
