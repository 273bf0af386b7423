#pragma once

#include "convert/ExistingFiles.h"
#include "convert/TargetFolder.h"
#include "framework/Prompt.h"

#include <functional>
#include <optional>

class ConversionRun;
class PictureList;
struct ConversionSettings;

// The front ends' side of a start: the core's question put as a message box with the buttons
// the user knows, and a start that shows its problem through a Prompt. The dialog starts
// this way; the command line answers the question from --existing or asks on the terminal.
// For the user-interface thread (or the command line's main thread) only.
namespace PromptedStart {

// The buttons of the question: Yes/No for the picture folder (overwrite or call off),
// Yes/No/Cancel elsewhere (delete, keep or call off); No is the default either way.
Prompt::Buttons buttonsFor(const ExistingFiles &files);
// The button that stands for answer in that question.
Prompt::Button buttonOf(const ExistingFiles &files, ExistingFilesAnswer answer);
// The question asked through prompt.
ExistingFilesQuestion askingThrough(Prompt &prompt);

// Shows the problem of a start through prompt (one without a reason, a call-off, shows
// nothing) or notes the files it moved into the trash; whether the start went on.
bool tell(Prompt &prompt, const Outcome<ClearedFiles> &cleared);

// Checks settings once (the first problem is shown), hands them to whenChecked (the dialog
// saves them there), and starts the run through startConversionRun, asking through prompt;
// a problem is shown with the warning icon, the files moved into the trash are noted.
// settings gets ZIP unticked when ORG is off (the caller shows that, without saving it).
// What clearing the target did, or nothing when nothing was started; every message has been
// shown then.
std::optional<ClearedFiles>
start(ConversionRun &run, ConversionSettings &settings, const PictureList &pictures,
      const QString &sourceFolder, Prompt &prompt,
      const std::function<void(const ConversionSettings &)> &whenChecked = {});

} // namespace PromptedStart
