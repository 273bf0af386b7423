/*
 * Shows a modal message box and translates the clicked button back into an IPrompt::Button. The
 * table of texts and roles decides which buttons can appear, and show is ask with a single OK
 * button.
 */
#include "CMessageBoxPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Anything but the four named icons ends as NoIcon.
QMessageBox::Icon messageBoxIcon(IPrompt::Icon icon)
{
    switch (icon) {
    case IPrompt::Information:
        return QMessageBox::Information;
    case IPrompt::Warning:
        return QMessageBox::Warning;
    case IPrompt::Question:
        return QMessageBox::Question;
    case IPrompt::Critical:
        return QMessageBox::Critical;
    case IPrompt::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// One row per button that ask can offer; a Button without a row would never appear in the box.
struct ButtonText
{
    IPrompt::Button button;
    QMessageBox::ButtonRole role;
    const char *text;
};

// Given here rather than left to a translation file, so the boxes are German even where
// Qt's German translations are missing.
constexpr ButtonText buttonTexts[] = {
        {IPrompt::Yes, QMessageBox::YesRole, "&Ja"},
        {IPrompt::No, QMessageBox::NoRole, "&Nein"},
        {IPrompt::Ok, QMessageBox::AcceptRole, "OK"},
        {IPrompt::Cancel, QMessageBox::RejectRole, "Abbrechen"},
};

} // namespace

IPrompt::Button CMessageBoxPrompt::ask(const QString &text, Buttons buttons, Button defaultButton,
                                       Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), QCoreApplication::applicationName(), text,
                    QMessageBox::NoButton, m_pParent);
    // Maps each Qt button to its meaning, read backwards for the escape button and forwards for
    // the answer.
    QHash<QAbstractButton *, Button> chosen;
    for (const ButtonText &entry : buttonTexts) {
        if (!buttons.testFlag(entry.button))
            continue;
        QPushButton *pushButton = box.addButton(QString::fromUtf8(entry.text), entry.role);
        chosen.insert(pushButton, entry.button);
        if (entry.button == defaultButton)
            box.setDefaultButton(pushButton);
    }
    // The answer for Escape and the close box: Cancel if offered, else No, else the default. Yes
    // and No give No; a lone Ok gives Ok.
    const Button escapeButton = buttons.testFlag(Cancel) ? Cancel
            : buttons.testFlag(No)                       ? No
                                                         : defaultButton;
    // key returns null when that button is not in the box, and no escape button is then set.
    box.setEscapeButton(chosen.key(escapeButton));
    box.exec();
    // Falls back to the escape answer when no known button was clicked.
    return chosen.value(box.clickedButton(), escapeButton);
}

void CMessageBoxPrompt::show(const QString &text, Icon icon)
{
    // The result is dropped, since Ok is the only possible answer.
    ask(text, Ok, Ok, icon);
}
