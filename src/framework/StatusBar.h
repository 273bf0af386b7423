#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

// The status bar of a modeless dialog: panes of text side by side, made from a list of
// indicator ids. Pane 0 takes the progress, prompts and paths; the program's other pane has
// the indicator 105, for which no text exists, so it starts empty.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    enum class PaneStyle { Normal, Stretch };

    // The bar is as high as the Windows bar, so that the dialogs' fixed margins above it hold.
    static constexpr int Height = 20;

    explicit StatusBar(QWidget *parent);

    // One pane per id; an id of 0 is the separator pane. Earlier panes are removed.
    void setIndicators(const quint32 *indicators, int count);
    int paneCount() const { return int(m_panes.size()); }
    quint32 itemId(int index) const;

    // A stretching pane takes the width that the others leave, but not less than width.
    void setPaneInfo(int index, quint32 id, PaneStyle style, int width);
    // Sets the text and, with update, draws it at once, so that a long operation on the
    // user-interface thread still shows its progress.
    bool setPaneText(int index, const QString &text, bool update = true);
    QString paneText(int index) const;

private:
    struct Pane
    {
        quint32 id;
        QLabel *label;
    };
    QList<Pane> m_panes;
};
