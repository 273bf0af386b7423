#pragma once

#include "framework/Prompt.h"

#include <QList>
#include <QStringList>

#include <functional>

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
    void withdraw(const QString &text) override;

    // Holds the next questions open, as a user who takes their time: the event loop runs on
    // until the question is withdrawn (ask returns the button Escape chooses), or until
    // answerWhen holds (ask returns answer). After timeoutMs the default button is taken, so a
    // question nobody takes back cannot hang the test.
    void holdOpen(std::function<bool()> answerWhen, Button answer, int timeoutMs = 60000);
    // The texts of the questions taken back while they were open.
    const QStringList &withdrawn() const { return m_withdrawn; }

    void addAnswer(Button answer) { m_answers.append(answer); }
    const QList<Asked> &questions() const { return m_questions; }
    const QStringList &messages() const { return m_messages; }
    const QStringList &notes() const { return m_notes; }
    void clear();

private:
    Button holdOpenQuestion(const QString &text, Buttons buttons, Button defaultButton);

    QList<Button> m_answers;
    QList<Asked> m_questions;
    QStringList m_messages;
    QStringList m_notes;
    QStringList m_withdrawn;
    std::function<bool()> m_answerWhen; // set while questions are held open
    Button m_heldAnswer = Button::No;
    int m_holdTimeoutMs = 0;
    QString m_openQuestion; // the question held open now
    bool m_openWithdrawn = false;
};
