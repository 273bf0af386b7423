/*
 * Puts the program's questions on a text console and writes the chosen word back to the error
 * stream, so that a log also shows answers nobody typed. One table ties each button to its key and
 * word, and serves the prompt, the reading of the answer and the echo alike. Answers come through
 * C stdin, whose end-of-file flag keeps the question loop from running for ever.
 */
#include "CConsolePrompt.h"

#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Choice
{
    IPrompt::Button button;
    QChar key;
    const char *word;
};

const Choice kChoices[] = {{IPrompt::Yes, u'j', "Ja"},
                           {IPrompt::No, u'n', "Nein"},
                           {IPrompt::Cancel, u'a', "Abbrechen"},
                           {IPrompt::Ok, u'o', "OK"}};

QString wordOf(IPrompt::Button button)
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
    const ssize_t length = ::getline(&line, &capacity, stdin);
    const QString text = length > 0 ? QString::fromLocal8Bit(line, length).trimmed() : QString();
    // getline() may have allocated the buffer even when it read nothing, so it is freed in either
    // case.
    std::free(line);
    return text;
}

} // namespace

CConsolePrompt::CConsolePrompt(QTextStream &err, Existing existing, bool bInteractive)
    : m_err(err)
    , m_existing(existing)
    , m_bInteractive(bInteractive)
{ }

IPrompt::Button CConsolePrompt::ask(const QString &text, Buttons buttons, Button defaultButton,
                                    Icon)
{
    m_err << text << Qt::endl;
    Button answer = FixedAnswer(buttons);
    if (answer == Ok) // no fixed answer for this question
        answer = m_bInteractive ? AskOnTerminal(buttons, defaultButton) : defaultButton;
    m_err << "-> " << wordOf(answer) << Qt::endl;
    return answer;
}

void CConsolePrompt::show(const QString &text, Icon)
{
    m_err << text << Qt::endl;
}

// The delete question has a Cancel button, the overwrite question (target = picture
// folder) has not. Ok stands for "no fixed answer".
IPrompt::Button CConsolePrompt::FixedAnswer(Buttons buttons) const
{
    const bool deleteQuestion = buttons.testFlag(Cancel);
    switch (m_existing) {
    case AskUser:
        return Ok;
    case Keep:
        // One wish needs opposite buttons: Keep answers No to the question with Cancel and Yes to
        // the one without; Delete is the reverse.
        return deleteQuestion ? No : Yes;
    case Delete:
        return deleteQuestion ? Yes : No;
    case CallOff:
        return deleteQuestion ? Cancel : No;
    }
    return Ok;
}

IPrompt::Button CConsolePrompt::AskOnTerminal(Buttons buttons, Button defaultButton)
{
    // Yes and No give "[j]a / [n]ein": the bracketed key stands in for the word's first letter,
    // which mid(1) drops.
    QString keys;
    for (const Choice &choice : kChoices) {
        if (buttons.testFlag(choice.button))
            keys += (keys.isEmpty() ? QString() : QStringLiteral(" / ")) + u'[' + choice.key + u']'
                    + QString::fromLatin1(choice.word).mid(1);
    }
    for (;;) {
        m_err << keys << " (Enter = " << wordOf(defaultButton) << "): " << Qt::flush;
        // Input that ended earlier, at another question or after an unmatched last line, gives the
        // default without a further read.
        if (std::feof(stdin))
            return defaultButton;
        const QString line = readLine().toLower();
        // A bare Enter takes the default; input ending right here takes Cancel where that is
        // offered.
        if (line.isEmpty())
            return std::feof(stdin) && buttons.testFlag(Cancel) ? Cancel : defaultButton;
        // Only the first letter counts, so "j" and "ja" are the same. A key whose button is not
        // offered matches nothing, and the question is put again.
        for (const Choice &choice : kChoices) {
            if (buttons.testFlag(choice.button) && line.startsWith(choice.key))
                return choice.button;
        }
    }
}
