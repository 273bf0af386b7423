#pragma once

#include <QString>

#include <functional>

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
    // Reads a field's text on saving; returns the message of a refused text, empty when the
    // text was taken.
    using TextReader = std::function<QString(const QString &text)>;

    CDataExchange(bool bSaveAndValidate, IPrompt &prompt)
        : m_bSaveAndValidate(bSaveAndValidate)
        , m_prompt(prompt)
    { }

    bool SaveAndValidate() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFailed; }

    void Text(QLineEdit *edit, QString &value);
    // A number: shown in decimal; on saving the text goes to read, which decides.
    void Number(QLineEdit *edit, quint32 value, const TextReader &read);
    void Check(QAbstractButton *box, bool &value);

private:
    bool Skipping() const { return m_bFailed; }
    void Fail(QWidget *control, const QString &prompt);

    bool m_bSaveAndValidate;
    bool m_bFailed = false;
    IPrompt &m_prompt;
};
