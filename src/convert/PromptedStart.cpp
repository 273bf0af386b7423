/*
 * Puts the core's question about existing files into a message box and turns the clicked button
 * back into an answer. The sourceFolder flag selects one of two meanings for the same buttons, so
 * buttonsFor, buttonOf and askingThrough must treat it alike. A start runs from checked settings
 * through that question to tell, which reports how it ended.
 */
#include "PromptedStart.h"

#include "convert/ConversionPlan.h"
#include "convert/ConversionStart.h"

namespace PromptedStart {

Prompt::Buttons buttonsFor(const ExistingFiles &files)
{
    if (files.sourceFolder)
        return Prompt::Button::Yes | Prompt::Button::No;
    return Prompt::Button::Yes | Prompt::Button::No | Prompt::Button::Cancel;
}

// The reverse of askingThrough. Delete and Purge share Yes, because the question's wording already
// tells them apart; in the picture folder, every answer but Keep maps to No.
Prompt::Button buttonOf(const ExistingFiles &files, ExistingFilesAnswer answer)
{
    if (files.sourceFolder)
        return answer == ExistingFilesAnswer::Keep ? Prompt::Button::Yes : Prompt::Button::No;
    switch (answer) {
    case ExistingFilesAnswer::Delete:
    case ExistingFilesAnswer::Purge:
        return Prompt::Button::Yes;
    case ExistingFilesAnswer::Keep:
        return Prompt::Button::No;
    case ExistingFilesAnswer::CallOff:
        break;
    }
    return Prompt::Button::Cancel;
}

ExistingFilesQuestion askingThrough(Prompt &prompt)
{
    // prompt is captured by reference, so it must outlive the returned function.
    return [&prompt](const ExistingFiles &files) {
        const Prompt::Button button
                = prompt.ask(files.question(), buttonsFor(files), Prompt::Button::No);
        // Yes here agrees to overwriting, not to clearing the folder, hence Keep; any other button
        // calls the start off.
        if (files.sourceFolder)
            return button == Prompt::Button::Yes ? ExistingFilesAnswer::Keep
                                                 : ExistingFilesAnswer::CallOff;
        // Where no trash can take the files, the question asked whether to delete them for
        // good, so Yes means just that.
        if (button == Prompt::Button::Yes)
            return files.noTrash.isEmpty() ? ExistingFilesAnswer::Delete
                                           : ExistingFilesAnswer::Purge;
        return button == Prompt::Button::Cancel ? ExistingFilesAnswer::CallOff
                                                : ExistingFilesAnswer::Keep;
    };
}

bool tell(Prompt &prompt, const Outcome<ClearedFiles> &cleared)
{
    if (!cleared) {
        if (!cleared.problem().text().isEmpty())
            prompt.show(cleared.problem().text(), Prompt::Icon::Warning);
        return false;
    }
    if (const QString note = cleared->trashNote(); !note.isEmpty())
        prompt.note(note);
    return true;
}

std::optional<ClearedFiles>
start(ConversionRun &run, ConversionSettings &settings, const PictureList &pictures,
      const QString &sourceFolder, Prompt &prompt,
      const std::function<void(const ConversionSettings &)> &whenChecked)
{
    const Outcome<ConversionPlan> plan = ConversionPlan::check(settings);
    if (!plan) {
        prompt.show(plan.problem().text(), Prompt::Icon::Warning);
        return std::nullopt;
    }
    if (whenChecked)
        whenChecked(settings);
    // Only this tick is copied back from the plan, and only after whenChecked has seen the
    // settings without that change.
    settings[Kind::Archive].enabled = plan->settings()[Kind::Archive].enabled;
    const Outcome<ClearedFiles> cleared
            = startConversionRun(run, *plan, pictures, sourceFolder, askingThrough(prompt));
    if (!tell(prompt, cleared))
        return std::nullopt;
    // tell returns true only for an outcome that holds a value, so there is one to dereference.
    return *cleared;
}

} // namespace PromptedStart
