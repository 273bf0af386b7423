#pragma once

#include "framework/Prompt.h"

class QTextStream;

// The prompt of the command line, for every mode that has something to say or ask. Messages
// go to stderr. A question is answered by the user on the terminal, or, without one, by its
// default button, as Enter would; either way the answer is written after it.
class ConsolePrompt : public Prompt
{
public:
    ConsolePrompt(QTextStream &err, bool interactive);

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;
    void note(const QString &text) override;

    // A question an option has already answered: written with that answer, so the log says
    // what was done, as for an asked one.
    void tellAnswered(const QString &text, Button answer);

private:
    Button askOnTerminal(Buttons buttons, Button defaultButton);

    QTextStream &m_err;
    bool m_interactive;
};
