#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

// The place a top-level window has when it is neither maximised nor full screen, as it stood
// at the last quiet moment. Qt's own normal geometry is not to be trusted where a window
// manager maximises the window: its new size may arrive before the news that it is maximised,
// and is then taken for the normal one. A child of the window, it goes with it.
class NormalPlaceWatch : public QObject
{
    Q_OBJECT

public:
    explicit NormalPlaceWatch(QWidget *window);

    // The last normal place seen, or Qt's normal geometry where none was seen yet.
    QRect place() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takePlace();

    QWidget *m_window;
    QTimer m_quiet;
    QRect m_place;
};
