#pragma once

#include <QFlags>
#include <QString>

// Every message box and question of the front ends (the window and its dialogs, the command
// line) goes through this interface, so that dialogs show real message boxes while tests and
// the command line answer from a script. The core holds none: it returns a Problem and asks
// its one question through a callback (ExistingFilesQuestion), which a front end puts here.
// Ask only from the user-interface thread (or the command line's main thread), never
// from a worker, and before any work starts.
class Prompt
{
public:
    enum class Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
    Q_DECLARE_FLAGS(Buttons, Button)

    enum class Icon { NoIcon, Information, Warning, Question, Critical };

    virtual ~Prompt() = default;

    // Shows text with the given buttons; returns the button chosen. Enter chooses
    // defaultButton, Escape or closing the box chooses Cancel, or No when there is no Cancel.
    virtual Button ask(const QString &text, Buttons buttons, Button defaultButton,
                       Icon icon = Icon::Question)
            = 0;

    // A message with an OK button only; the icon is the exclamation mark unless given.
    virtual void show(const QString &text, Icon icon = Icon::Warning) = 0;

    // A line for the record, where the front end keeps one: the command line writes it to
    // stderr; a window shows nothing, as the user has just answered what caused it.
    virtual void note(const QString &text) { Q_UNUSED(text) }

    // Takes back the open question that asks text, when what it asks about has gone meanwhile
    // (a run ended while the user was asked whether to call it off): its ask returns the
    // button that Escape chooses. Nothing when no such question is open, or where questions
    // are answered at once (the command line, the tests' script).
    virtual void withdraw(const QString &text) { Q_UNUSED(text) }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompt::Buttons)
