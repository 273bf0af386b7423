#pragma once

#include <QProgressBar>

// A progress bar with the error state of the Windows bar: a failed kind turns its bar red,
// and the bar stays red, whatever its position, until it is set back to normal.
class CProgressCtrl : public QProgressBar
{
    Q_OBJECT

public:
    enum State { Normal = 1, Error = 2 };

    explicit CProgressCtrl(QWidget *parent = nullptr);

    void SetState(State state);
    State GetState() const { return m_state; }

private:
    State m_state = Normal;
};
