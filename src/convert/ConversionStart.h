#pragma once

#include <QString>

#include <functional>

class PictureList;
class ConversionRun;
class Prompt;
struct ConversionSettings;

// The one way a conversion starts, for the dialog and the `convert` mode alike: checks the
// settings (the first failure is shown through the prompt), hands them to whenChecked (the
// dialog saves them there), refuses an empty target folder, creates it and locks it for the
// whole run (a second run into it, in this or another process, is refused before it asks,
// deletes or writes anything), clears what a killed run left there, asks about the files
// already in it, unticks ZIP when ORG is off (the caller shows that), and starts the run. Every
// picture of the list is a protected source, also one that could not be read. Returns false when
// nothing was started; every message has been shown then. Runs on the caller's thread, before any
// work starts; the run reports through its signals.
bool startConversionRun(ConversionRun &run, ConversionSettings &settings,
                        const PictureList &pictures, const QString &sourceFolder, Prompt &prompt,
                        const std::function<void(const ConversionSettings &)> &whenChecked = {});
