#pragma once

#include "framework/Prompt.h"

#include <QList>
#include <QPointer>

class QMessageBox;
class QWidget;

// The prompt of the running program: a modal message box over the given window, with the
// application's name as caption and German button texts.
class MessageBoxPrompt : public Prompt
{
public:
    explicit MessageBoxPrompt(QWidget *parent = nullptr)
        : m_parent(parent)
    { }

    void setParent(QWidget *parent) { m_parent = parent; }

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;
    // Closes every open box of that text as Escape would.
    void withdraw(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
    // The boxes being asked now, innermost last: a message shown while a question is open
    // runs its own box inside the question's.
    QList<QPointer<QMessageBox>> m_openBoxes;
};
