#include "ScriptedPrompt.h"

Prompt::Button ScriptedPrompt::ask(const QString &text, Buttons buttons, Button defaultButton, Icon)
{
    m_questions.append({text, buttons, defaultButton});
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
}
