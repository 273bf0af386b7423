#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

// The status bar of a modeless dialog: panes of text side by side, made from a list of
// indicator ids. Pane 0 takes the progress, prompts and paths; the program's other pane has
// the indicator 105, for which no text exists, so it starts empty.
class CDlgStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    enum PaneStyle { Normal = 0, Stretch = 1 };

    // The bar is as high as the Windows bar, so that the dialogs' fixed margins above it hold.
    static constexpr int Height = 20;

    explicit CDlgStatusBar(QWidget *parent);

    // One pane per id; an id of 0 is the separator pane. Earlier panes are removed.
    void SetIndicators(const quint32 *pIndicators, int nCount);
    int GetPaneCount() const { return int(m_panes.size()); }
    quint32 GetItemID(int nIndex) const;

    // A stretching pane takes the width that the others leave, but not less than nWidth.
    void SetPaneInfo(int nIndex, quint32 nID, PaneStyle style, int nWidth);
    // Sets the text and, with bUpdate, draws it at once, so that a long operation on the
    // user-interface thread still shows its progress.
    bool SetPaneText(int nIndex, const QString &text, bool bUpdate = true);
    QString GetPaneText(int nIndex) const;

private:
    struct Pane
    {
        quint32 id;
        QLabel *label;
    };
    QList<Pane> m_panes;
};
