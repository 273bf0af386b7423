#include "framework/ProgressBar.h"

#include <QPalette>

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void ProgressBar::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // A palette that sets only the bar's colours; the normal state inherits everything again.
    // The groove turns red too (styles paint it with Base or Window), so a kind that failed at
    // its first picture, with nothing done to fill, still shows red.
    QPalette colours;
    if (state == State::Error) {
        colours.setColor(QPalette::Highlight, QColor(0xd0, 0x20, 0x20));
        for (QPalette::ColorRole groove : {QPalette::Base, QPalette::Window})
            colours.setColor(groove, QColor(0xf4, 0xa8, 0xa8));
    }
    setPalette(colours);
    update();
}
