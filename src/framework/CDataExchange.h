#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class IPrompt;
class QAbstractButton;
class QLineEdit;
class QWidget;

// The exchange between a dialog's fields and its controls, in the manner of the Windows
// program: one pass in either direction over a fixed list of controls. On saving, the first
// field that fails shows its prompt, takes the focus and stops the pass: every later call of
// the same pass does nothing, so the fields after the failing one keep their values.
class CDataExchange
{
public:
    CDataExchange(bool bSaveAndValidate, IPrompt &prompt)
        : m_bSaveAndValidate(bSaveAndValidate)
        , m_prompt(prompt)
    { }

    bool SaveAndValidate() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFailed; }

    void Text(QLineEdit *edit, QString &value);
    // An unsigned decimal number; on saving, a field without one fails.
    void Text(QLineEdit *edit, quint32 &value);
    // A flag 0 or 1; a stored value that is no state of a check box shows unticked and
    // becomes 0.
    void Check(QAbstractButton *box, quint32 &value);
    // Only on saving: a value outside nMin..nMax fails with the range prompt.
    void MinMaxUInt(QLineEdit *edit, quint32 value, quint32 nMin, quint32 nMax);

    // The number as a field gives it: at most the first 63 characters are looked at, leading
    // blanks skipped, the leading decimal digits taken and the rest ignored. No number, a
    // minus sign or a number beyond 32 bits gives nothing.
    static std::optional<quint32> ParseUnsigned(const QString &text);

    static QString PositiveNumberPrompt();
    static QString RangePrompt(quint32 nMin, quint32 nMax);

private:
    bool Skipping() const { return m_bFailed; }
    void Fail(QWidget *control, const QString &prompt);

    bool m_bSaveAndValidate;
    bool m_bFailed = false;
    IPrompt &m_prompt;
};
