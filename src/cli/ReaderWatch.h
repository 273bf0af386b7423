#pragma once

#include <QObject>
#include <QTimer>

// Notices that the reader of the program's standard output or error went away (the other end
// of a pipe closed, as `pixwand convert ... 2>&1 | head` does), also while the program
// writes nothing, as during a long 7-Zip step: a write would only fail at the next line. It
// asks the kernel a few times a second; a file or a terminal never counts as gone. Lives on
// the thread of the event loop that runs it.
class ReaderWatch : public QObject
{
    Q_OBJECT

public:
    ReaderWatch();

Q_SIGNALS:
    // Once, when a reader is gone.
    void gone();

private:
    void look();

    QTimer m_timer;
};
