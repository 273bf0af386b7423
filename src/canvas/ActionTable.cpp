/*
 * Builds one QAction per row, separators included, so that a row and its action share an index;
 * refresh() relies on this to apply each row's functions to its action.
 */
#include "canvas/ActionTable.h"

#include <QAction>
#include <QWidget>

ActionTable::ActionTable(QWidget *owner, const QList<Row> &rows)
    : m_rows(rows)
{
    for (const Row &row : rows) {
        auto *action = new QAction(owner);
        m_actions.append(action);
        if (!row.text) {
            action->setSeparator(true);
            continue;
        }
        action->setText(QString::fromUtf8(row.text));
        action->setStatusTip(QString::fromUtf8(row.prompt));
        if (row.trigger)
            QObject::connect(action, &QAction::triggered, owner, row.trigger);
        if (!row.keys.isEmpty()) {
            action->setShortcuts(row.keys);
            action->setShortcutContext(row.context);
            // A shortcut answers only once its action has been added to a widget.
            owner->addAction(action);
        }
    }
}

void ActionTable::refresh()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.enabled)
            m_actions.at(i)->setEnabled(row.enabled());
        if (row.label)
            m_actions.at(i)->setText(row.label());
    }
}

void ActionTable::enableAll()
{
    // Overrides the rows' conditions until the next refresh(); a disabled action would ignore its
    // keys too.
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(true);
}
