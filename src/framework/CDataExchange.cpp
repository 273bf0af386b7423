#include "framework/CDataExchange.h"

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

void CDataExchange::Text(QLineEdit *edit, quint32 &value)
{
    if (Skipping())
        return;
    if (!m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    const std::optional<quint32> number = ParseUnsigned(edit->text());
    if (!number) {
        Fail(edit, PositiveNumberPrompt());
        return;
    }
    value = *number;
}

void CDataExchange::Check(QAbstractButton *box, quint32 &value)
{
    if (Skipping())
        return;
    if (m_bSaveAndValidate) {
        value = box->isChecked() ? 1 : 0;
        return;
    }
    // 2 is the undecided state of a three-state box; ours have two states and show it ticked.
    if (value > 2)
        value = 0;
    box->setChecked(value != 0);
}

void CDataExchange::MinMaxUInt(QLineEdit *edit, quint32 value, quint32 nMin, quint32 nMax)
{
    if (Skipping() || !m_bSaveAndValidate)
        return;
    if (value < nMin || value > nMax)
        Fail(edit, RangePrompt(nMin, nMax));
}

std::optional<quint32> CDataExchange::ParseUnsigned(const QString &text)
{
    const QString field = text.left(63);
    qsizetype pos = 0;
    while (pos < field.size() && field.at(pos).isSpace())
        ++pos;
    const qsizetype firstDigit = pos;
    quint64 value = 0;
    for (; pos < field.size() && field.at(pos) >= u'0' && field.at(pos) <= u'9'; ++pos) {
        value = value * 10 + quint64(field.at(pos).unicode() - u'0');
        // A width of four thousand million pixels is a typing error, not a wish.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (pos == firstDigit)
        return std::nullopt;
    return quint32(value);
}

QString CDataExchange::PositiveNumberPrompt()
{
    return QStringLiteral("Geben Sie eine positive ganze Zahl ein.");
}

QString CDataExchange::RangePrompt(quint32 nMin, quint32 nMax)
{
    return QStringLiteral("Geben Sie eine ganze Zahl zwischen %1 und %2 ein.").arg(nMin).arg(nMax);
}

void CDataExchange::Fail(QWidget *control, const QString &prompt)
{
    m_bFailed = true;
    m_prompt.show(prompt, IPrompt::Warning);
    control->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
}
