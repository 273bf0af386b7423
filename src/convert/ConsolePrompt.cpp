/*
 * Puts the program's questions and messages on a text stream and reads answers from standard
 * input. When not interactive, a question takes its default at once and nothing is read. Either
 * way the text and the chosen answer are written, so the output shows what was decided.
 */
#include "ConsolePrompt.h"

#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Choice
{
    Prompt::Button button;
    QChar key;
    const char *word;
};

// The table's order is the order in which choices are offered. Each key must be the lower-case
// first letter of its word, because the menu brackets it in that place and typed lines are lowered
// before comparing.
const Choice kChoices[] = {{Prompt::Button::Yes, u'j', "Ja"},
                           {Prompt::Button::No, u'n', "Nein"},
                           {Prompt::Button::Cancel, u'a', "Abbrechen"},
                           {Prompt::Button::Ok, u'o', "OK"}};

QString wordOf(Prompt::Button button)
{
    for (const Choice &choice : kChoices) {
        if (choice.button == button)
            return QString::fromLatin1(choice.word);
    }
    return QString();
}

// The whole line, however long: a rest left unread would answer the next question.
QString readLine()
{
    char *line = nullptr;
    size_t capacity = 0;
    // getline allocates the buffer itself, and it has to be freed even when reading fails. At the
    // end of input the length is -1, which gives an empty text.
    const ssize_t length = ::getline(&line, &capacity, stdin);
    const QString text = length > 0 ? QString::fromLocal8Bit(line, length).trimmed() : QString();
    std::free(line);
    return text;
}

} // namespace

// The stream is held by reference and must outlive the prompt.
ConsolePrompt::ConsolePrompt(QTextStream &err, bool interactive)
    : m_err(err)
    , m_interactive(interactive)
{ }

Prompt::Button ConsolePrompt::ask(const QString &text, Buttons buttons, Button defaultButton, Icon)
{
    m_err << text << Qt::endl;
    const Button answer = m_interactive ? askOnTerminal(buttons, defaultButton) : defaultButton;
    m_err << "-> " << wordOf(answer) << Qt::endl;
    return answer;
}

void ConsolePrompt::tellAnswered(const QString &text, Button answer)
{
    m_err << text << Qt::endl << "-> " << wordOf(answer) << Qt::endl;
}

void ConsolePrompt::show(const QString &text, Icon)
{
    m_err << text << Qt::endl;
}

void ConsolePrompt::note(const QString &text)
{
    m_err << text << Qt::endl;
}

Prompt::Button ConsolePrompt::askOnTerminal(Buttons buttons, Button defaultButton)
{
    QString keys;
    // Yes and No together give "[j]a / [n]ein".
    for (const Choice &choice : kChoices) {
        if (buttons.testFlag(choice.button))
            keys += (keys.isEmpty() ? QString() : QStringLiteral(" / ")) + u'[' + choice.key + u']'
                    + QString::fromLatin1(choice.word).mid(1);
    }
    for (;;) {
        // Flushed by hand, as no line end follows before the wait for input.
        m_err << keys << " (Enter = " << wordOf(defaultButton) << "): " << Qt::flush;
        // Input that ended at an earlier read takes the default; without this the loop could
        // repeat forever.
        if (std::feof(stdin))
            return defaultButton;
        const QString line = readLine().toLower();
        // Enter takes the default, but input ending right here means Cancel where that is offered.
        if (line.isEmpty())
            return std::feof(stdin) && buttons.testFlag(Button::Cancel) ? Button::Cancel
                                                                        : defaultButton;
        for (const Choice &choice : kChoices) {
            // The first letter decides, so "j" and "Ja" both mean Yes. A line that fits no offered
            // choice brings the menu again.
            if (buttons.testFlag(choice.button) && line.startsWith(choice.key))
                return choice.button;
        }
    }
}
