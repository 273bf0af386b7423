#pragma once

#include "framework/Prompt.h"

#include <QList>
#include <QStringList>

// A prompt for tests: records every text it is shown and answers questions from a list.
// A question with no scripted answer left takes the default button, like a user pressing
// Enter, so that no test can hang on a question it did not expect.
class ScriptedPrompt : public Prompt
{
public:
    struct Asked
    {
        QString text;
        Buttons buttons;
        Button defaultButton;
    };

    explicit ScriptedPrompt(QList<Button> answers = {})
        : m_answers(std::move(answers))
    { }

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;
    void note(const QString &text) override { m_notes.append(text); }

    void addAnswer(Button answer) { m_answers.append(answer); }
    const QList<Asked> &questions() const { return m_questions; }
    const QStringList &messages() const { return m_messages; }
    const QStringList &notes() const { return m_notes; }
    void clear();

private:
    QList<Button> m_answers;
    QList<Asked> m_questions;
    QStringList m_messages;
    QStringList m_notes;
};
