/*
 * Keeps the panes in a list that runs in the same order as the labels in the bar, so one index
 * serves both. setIndicators builds the list, and the other methods then work on it by index; an
 * index outside it changes nothing and reads as 0 or empty text.
 */
#include "StatusBar.h"

#include <QLabel>

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setFixedHeight(Height);
}

void StatusBar::setIndicators(const quint32 *indicators, int count)
{
    // removeWidget only takes a label out of the bar and hides it, so the label must be deleted as
    // well.
    for (const Pane &pane : std::as_const(m_panes)) {
        removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        // Pane 0 stretches until the dialog says otherwise, so a bar configured only by
        // its indicators still shows its prompts over the whole width.
        addWidget(label, i == 0 ? 1 : 0);
        m_panes.append({indicators[i], label});
    }
}

quint32 StatusBar::itemId(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes.at(index).id : 0;
}

void StatusBar::setPaneInfo(int index, quint32 id, PaneStyle style, int width)
{
    if (index < 0 || index >= m_panes.size())
        return;
    Pane &pane = m_panes[index];
    pane.id = id;
    // The stretch factor can be given only on insertion, so the label is taken out and put back at
    // the same index. Removal hides it, hence the show at the end.
    removeWidget(pane.label);
    if (style == PaneStyle::Stretch) {
        pane.label->setMinimumWidth(width);
        // Lifts the upper limit that an earlier setFixedWidth may have left, which would keep the
        // pane from stretching.
        pane.label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        pane.label->setFixedWidth(width);
    }
    insertWidget(index, pane.label, style == PaneStyle::Stretch ? 1 : 0);
    pane.label->show();
}

bool StatusBar::setPaneText(int index, const QString &text, bool update)
{
    if (index < 0 || index >= m_panes.size())
        return false;
    QLabel *label = m_panes.at(index).label;
    if (label->text() != text) {
        label->setText(text);
        if (update && label->isVisible())
            label->repaint();
    }
    return true;
}

QString StatusBar::paneText(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes.at(index).label->text() : QString();
}
