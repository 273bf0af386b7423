#pragma once

#include <QString>

#include <functional>

class Prompt;
class QAbstractButton;
class QLineEdit;
class QWidget;

// The exchange between a dialog's fields and its controls, in the manner of the Windows
// program: one pass in either direction over a fixed list of controls. On saving, the first
// field that fails shows its prompt, takes the focus and stops the pass: every later call of
// the same pass does nothing, so the fields after the failing one keep their values.
class DataExchange
{
public:
    // Reads a field's text on saving; returns the message of a refused text, empty when the
    // text was taken.
    using TextReader = std::function<QString(const QString &text)>;

    DataExchange(bool saveAndValidate, Prompt &prompt)
        : m_saveAndValidate(saveAndValidate)
        , m_prompt(prompt)
    { }

    bool saveAndValidate() const { return m_saveAndValidate; }
    bool failed() const { return m_failed; }

    void text(QLineEdit *edit, QString &value);
    // A number: shown in decimal; on saving the text goes to read, which decides.
    void number(QLineEdit *edit, quint32 value, const TextReader &read);
    void check(QAbstractButton *box, bool &value);

private:
    bool skipping() const { return m_failed; }
    void fail(QWidget *control, const QString &prompt);

    bool m_saveAndValidate;
    bool m_failed = false;
    Prompt &m_prompt;
};
