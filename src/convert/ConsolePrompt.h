#pragma once

#include "framework/Prompt.h"

class QTextStream;

// The prompt of the command line. Messages go to stderr. A question is answered, in this
// order, by the fixed answer of --existing, by the user on the terminal, or, without a
// terminal, by its default button, as Enter would.
class ConsolePrompt : public Prompt
{
public:
    // What --existing says about the files already in the target folder.
    enum class Existing { AskUser, Keep, Delete, CallOff };

    ConsolePrompt(QTextStream &err, Existing existing, bool interactive);

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;
    void note(const QString &text) override;

private:
    Button fixedAnswer(Buttons buttons) const;
    Button askOnTerminal(Buttons buttons, Button defaultButton);

    QTextStream &m_err;
    Existing m_existing;
    bool m_interactive;
};
