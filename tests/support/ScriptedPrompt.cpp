/*
 * Plays the user at a prompt: a question is recorded first, then answered from the list, by its
 * default button or, after holdOpen, by a loop that keeps processing events. That loop lets the
 * tested code call withdraw while ask is still waiting.
 */
#include "ScriptedPrompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

Prompt::Button ScriptedPrompt::ask(const QString &text, Buttons buttons, Button defaultButton, Icon)
{
    m_questions.append({text, buttons, defaultButton});
    if (m_answerWhen)
        return holdOpenQuestion(text, buttons, defaultButton);
    return m_answers.isEmpty() ? defaultButton : m_answers.takeFirst();
}

void ScriptedPrompt::show(const QString &text, Icon)
{
    m_messages.append(text);
}

void ScriptedPrompt::clear()
{
    m_answers.clear();
    m_questions.clear();
    m_messages.clear();
    m_notes.clear();
    m_withdrawn.clear();
    // Ends the holding of questions; answering one does not, so holdOpen stays in force until
    // here.
    m_answerWhen = nullptr;
}

void ScriptedPrompt::withdraw(const QString &text)
{
    // An empty text equals a null QString, so the null test keeps it from matching when no
    // question is open.
    if (m_answerWhen && !m_openQuestion.isNull() && text == m_openQuestion) {
        m_openWithdrawn = true;
        m_withdrawn.append(text);
    }
}

void ScriptedPrompt::holdOpen(std::function<bool()> answerWhen, Button answer, int timeoutMs)
{
    m_answerWhen = std::move(answerWhen);
    m_heldAnswer = answer;
    m_holdTimeoutMs = timeoutMs;
}

// As a message box's own loop: everything queued for the window goes on meanwhile.
Prompt::Button ScriptedPrompt::holdOpenQuestion(const QString &text, Buttons buttons,
                                                Button defaultButton)
{
    m_openQuestion = text;
    m_openWithdrawn = false;
    const QDeadlineTimer deadline(m_holdTimeoutMs);
    Button chosen = defaultButton;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Tested before the condition, so a withdrawal wins when both happen in one round.
        if (m_openWithdrawn) {
            chosen = buttons.testFlag(Button::Cancel) ? Button::Cancel : Button::No;
            break;
        }
        if (m_answerWhen()) {
            chosen = m_heldAnswer;
            break;
        }
        QThread::msleep(5);
    }
    m_openQuestion.clear();
    return chosen;
}
