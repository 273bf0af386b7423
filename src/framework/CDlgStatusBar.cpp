/*
 * Keeps a row of labels in a status bar, with m_panes holding id and label in the same order as
 * the bar. SetIndicators builds the row and must come first, because the other methods address
 * panes by index and do nothing, or return an empty result, for an index outside it.
 */
#include "CDlgStatusBar.h"

#include <QLabel>

CDlgStatusBar::CDlgStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setFixedHeight(Height);
}

void CDlgStatusBar::SetIndicators(const quint32 *pIndicators, int nCount)
{
    // removeWidget only takes the label out of the bar, so it is deleted separately.
    for (const Pane &pane : std::as_const(m_panes)) {
        removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (int i = 0; i < nCount; ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        // Pane 0 stretches until the dialog says otherwise, so a bar configured only by
        // its indicators still shows its prompts over the whole width.
        addWidget(label, i == 0 ? 1 : 0);
        m_panes.append({pIndicators[i], label});
    }
}

quint32 CDlgStatusBar::GetItemID(int nIndex) const
{
    // An index out of range gives 0, the same as a separator pane.
    return nIndex >= 0 && nIndex < m_panes.size() ? m_panes.at(nIndex).id : 0;
}

void CDlgStatusBar::SetPaneInfo(int nIndex, quint32 nID, PaneStyle style, int nWidth)
{
    if (nIndex < 0 || nIndex >= m_panes.size())
        return;
    Pane &pane = m_panes[nIndex];
    pane.id = nID;
    // The stretch factor is fixed on insertion, so changing it means taking the label out and
    // putting it back at the same index.
    removeWidget(pane.label);
    if (style == Stretch) {
        pane.label->setMinimumWidth(nWidth);
        // Lifts the maximum that an earlier setFixedWidth left behind.
        pane.label->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        pane.label->setFixedWidth(nWidth);
    }
    insertWidget(nIndex, pane.label, style == Stretch ? 1 : 0);
    // removeWidget has hidden the label, and inserting it again does not show it.
    pane.label->show();
}

bool CDlgStatusBar::SetPaneText(int nIndex, const QString &text, bool bUpdate)
{
    if (nIndex < 0 || nIndex >= m_panes.size())
        return false;
    QLabel *label = m_panes.at(nIndex).label;
    if (label->text() != text) {
        label->setText(text);
        if (bUpdate && label->isVisible())
            label->repaint();
    }
    return true;
}

QString CDlgStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_panes.size() ? m_panes.at(nIndex).label->text() : QString();
}
