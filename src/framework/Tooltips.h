#pragma once

#include <QString>

class QWidget;

// The multi-line tips of the dialogs' controls: a tip breaks its line at every '\n' and
// nowhere else, and shows a tab as four spaces. Qt's own tooltips do the showing and hiding
// with the platform's timing; this class only gives each control its text in that form.
class Tooltips
{
public:
    // One tip per control; a second call for the same control replaces its tip.
    void setTip(QWidget *control, const QString &text);

    // The text as the tip shows it: plain text (never taken for rich text), tabs expanded.
    static QString tipText(const QString &text);
};
