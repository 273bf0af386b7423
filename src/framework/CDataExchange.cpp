/*
 * Moves values between widgets and variables, in the direction fixed at construction. Text, Number
 * and Check share the failed flag; nothing resets it, so each pass needs a new object.
 */
#include "CDataExchange.h"

#include "framework/IPrompt.h"

#include <QAbstractButton>
#include <QLineEdit>

void CDataExchange::Text(QLineEdit *edit, QString &value)
{
    if (Skipping())
        return;
    if (m_bSaveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void CDataExchange::Number(QLineEdit *edit, quint32 value, const TextReader &read)
{
    if (Skipping())
        return;
    if (!m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    // value is a copy, so storing the number is up to read.
    const QString message = read(edit->text());
    if (!message.isEmpty())
        Fail(edit, message);
}

void CDataExchange::Check(QAbstractButton *box, bool &value)
{
    if (Skipping())
        return;
    if (m_bSaveAndValidate)
        value = box->isChecked();
    else
        box->setChecked(value);
}

void CDataExchange::Fail(QWidget *control, const QString &prompt)
{
    m_bFailed = true;
    m_prompt.show(prompt, IPrompt::Warning);
    control->setFocus(Qt::OtherFocusReason);
    // With the refused text selected, typing replaces it.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
}
