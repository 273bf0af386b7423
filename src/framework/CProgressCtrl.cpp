#include "framework/CProgressCtrl.h"

#include <QPalette>

CProgressCtrl::CProgressCtrl(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void CProgressCtrl::SetState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // A palette that sets only the bar's colour; the normal state inherits everything again.
    QPalette colours;
    if (state == Error)
        colours.setColor(QPalette::Highlight, QColor(0xd0, 0x20, 0x20));
    setPalette(colours);
    update();
}
