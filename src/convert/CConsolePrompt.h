#pragma once

#include "framework/IPrompt.h"

class QTextStream;

// The prompt of the command line. Messages go to stderr. A question is answered, in this
// order, by the fixed answer of --existing, by the user on the terminal, or, without a
// terminal, by its default button, as Enter would.
class CConsolePrompt : public IPrompt
{
public:
    // What --existing says about the files already in the target folder.
    enum Existing { AskUser, Keep, Delete, CallOff };

    CConsolePrompt(QTextStream &err, Existing existing, bool bInteractive);

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;

private:
    Button FixedAnswer(Buttons buttons) const;
    Button AskOnTerminal(Buttons buttons, Button defaultButton);

    QTextStream &m_err;
    Existing m_existing;
    bool m_bInteractive;
};
