/*
 * Works each row from right to left, starting from the remembered places and not the current ones,
 * so repeated calls do not add up. Rows must not be empty.
 */
#include "ControlRows.h"

#include <QWidget>

void ControlRows::setRows(QList<QList<QWidget *>> rows, QList<QWidget *> shrinking)
{
    m_rows = std::move(rows);
    m_shrinking = std::move(shrinking);
}

void ControlRows::keepTemplatePlaces()
{
    for (const QList<QWidget *> &row : std::as_const(m_rows)) {
        for (QWidget *control : row)
            m_templatePlaces.insert(control, control->geometry());
    }
}

void ControlRows::layOut(int squeeze) const
{
    if (m_templatePlaces.isEmpty())
        return;
    squeeze = qMax(0, squeeze);
    const int gap = 4;
    for (const QList<QWidget *> &row : m_rows) {
        // With squeeze 50, a last control at 200 to 299 moves to 150 to 249; its neighbour may
        // then reach 146 and stays put if it ends before that.
        int right = m_templatePlaces.value(row.last()).right() - squeeze;
        for (qsizetype i = row.size() - 1; i >= 0; --i) {
            QWidget *control = row.at(i);
            QRect place = m_templatePlaces.value(control);
            if (i == 0 || m_shrinking.contains(control))
                place.setRight(qMax(place.left() + 20, qMin(place.right(), right)));
            else
                place.moveRight(qMin(place.right(), right));
            control->setGeometry(place);
            right = place.left() - gap;
        }
    }
}
