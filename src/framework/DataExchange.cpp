/*
 * Moves values between a dialog's controls and its fields, in the direction fixed at construction.
 * Every exchange first looks at the flag that fail sets and nothing here clears, so a new pass
 * needs a new object.
 */
#include "DataExchange.h"

#include "framework/Prompt.h"

#include <QAbstractButton>
#include <QLineEdit>

void DataExchange::text(QLineEdit *edit, QString &value)
{
    if (skipping())
        return;
    if (m_saveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void DataExchange::number(QLineEdit *edit, quint32 value, const TextReader &read)
{
    if (skipping())
        return;
    if (!m_saveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    // On saving, value is only a copy, so storing the parsed number is left to read.
    const QString message = read(edit->text());
    if (!message.isEmpty())
        fail(edit, message);
}

void DataExchange::check(QAbstractButton *box, bool &value)
{
    if (skipping())
        return;
    if (m_saveAndValidate)
        value = box->isChecked();
    else
        box->setChecked(value);
}

void DataExchange::fail(QWidget *control, const QString &prompt)
{
    m_failed = true;
    m_prompt.show(prompt, Prompt::Icon::Warning);
    control->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
}
