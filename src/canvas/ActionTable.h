#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QWidget;

// Menu entries and keys as rows of a table, each row carrying what it does, when it can be
// chosen and what it says: no wiring by position. The actions belong to the owner widget;
// those with keys are added to it and answer while it has the focus (Delete in a text field
// stays the field's), or, where the row says so, wherever the focus is in its window.
class ActionTable
{
public:
    struct Row
    {
        const char *text = nullptr; // null for a separator; the key after a tab
        const char *prompt = nullptr; // the status bar's line while the entry is highlighted
        std::function<void()> trigger = {};
        std::function<bool()> enabled = {}; // null: always
        std::function<QString()> label = {}; // null: the text stays
        QList<QKeySequence> keys = {};
        Qt::ShortcutContext context = Qt::WidgetShortcut; // where the keys answer
    };

    ActionTable(QWidget *owner, const QList<Row> &rows);

    const QList<QAction *> &actions() const { return m_actions; }
    // Sets each action's state and text from its row, as a menu is about to show.
    void refresh();
    void enableAll();

private:
    QList<Row> m_rows;
    QList<QAction *> m_actions;
};
