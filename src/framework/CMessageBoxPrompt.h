#pragma once

#include "framework/IPrompt.h"

#include <QPointer>

class QWidget;

// The prompt of the running program: a modal message box over the given window, with the
// application's name as caption and German button texts.
class CMessageBoxPrompt : public IPrompt
{
public:
    explicit CMessageBoxPrompt(QWidget *parent = nullptr)
        : m_pParent(parent)
    { }

    void setParent(QWidget *parent) { m_pParent = parent; }

    Button ask(const QString &text, Buttons buttons, Button defaultButton, Icon icon) override;
    void show(const QString &text, Icon icon) override;

private:
    QPointer<QWidget> m_pParent;
};
