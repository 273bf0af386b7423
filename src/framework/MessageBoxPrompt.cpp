/*
 * Turns a question into a modal message box that lives on the stack of ask, and the clicked button
 * back into the interface's own value. A plain message is the same question with OK alone. While
 * exec runs its nested event loop, the box stands in m_openBoxes, where withdraw can find it by
 * its text and end it.
 */
#include "MessageBoxPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon messageBoxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonText
{
    Prompt::Button button;
    QMessageBox::ButtonRole role;
    const char *text;
};

// Given here rather than left to a translation file, so the boxes are German even where
// Qt's German translations are missing.
constexpr ButtonText buttonTexts[] = {
        {Prompt::Button::Yes, QMessageBox::YesRole, "&Ja"},
        {Prompt::Button::No, QMessageBox::NoRole, "&Nein"},
        {Prompt::Button::Ok, QMessageBox::AcceptRole, "OK"},
        {Prompt::Button::Cancel, QMessageBox::RejectRole, "Abbrechen"},
};

} // namespace

Prompt::Button MessageBoxPrompt::ask(const QString &text, Buttons buttons, Button defaultButton,
                                     Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, m_parent);
    // Used in both directions: key finds the widget for the escape button, value turns the clicked
    // widget back into a Button.
    QHash<QAbstractButton *, Button> chosen;
    for (const ButtonText &entry : buttonTexts) {
        if (!buttons.testFlag(entry.button))
            continue;
        QPushButton *pushButton = box.addButton(QString::fromUtf8(entry.text), entry.role);
        chosen.insert(pushButton, entry.button);
        if (entry.button == defaultButton)
            box.setDefaultButton(pushButton);
    }
    // With Yes and No, Escape means No; with OK alone it falls through to defaultButton, which
    // show passes as OK.
    const Button escapeButton = buttons.testFlag(Button::Cancel) ? Button::Cancel
            : buttons.testFlag(Button::No)                       ? Button::No
                                                                 : defaultButton;
    box.setEscapeButton(chosen.key(escapeButton));
    m_openBoxes.append(&box);
    box.exec();
    // The box dies when this function returns, so its entry goes first and the list keeps only
    // questions still open.
    m_openBoxes.removeAll(&box);
    return chosen.value(box.clickedButton(), escapeButton);
}

void MessageBoxPrompt::show(const QString &text, Icon icon)
{
    ask(text, Button::Ok, Button::Ok, icon);
}

// Boxes with the same text are all rejected. The list does not change during the walk, since ask
// removes its entry only after exec has returned.
void MessageBoxPrompt::withdraw(const QString &text)
{
    // Rejecting leaves no button clicked, so ask returns the escape button.
    for (const QPointer<QMessageBox> &box : std::as_const(m_openBoxes)) {
        if (box && box->text() == text)
            box->reject();
    }
}
