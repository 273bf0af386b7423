#include "Tooltips.h"

#include <QTextDocument>
#include <QWidget>

void Tooltips::setTip(QWidget *control, const QString &text)
{
    control->setToolTip(tipText(text));
}

QString Tooltips::tipText(const QString &text)
{
    QString tip = text;
    tip.replace(u'\t', QLatin1String("    "));
    // A tip that looks like markup would be drawn as rich text, which wraps and drops the
    // line breaks; escaping keeps it plain and breaks lines only at '\n'.
    if (Qt::mightBeRichText(tip))
        return Qt::convertFromPlainText(tip, Qt::WhiteSpacePre);
    return tip;
}
