#pragma once

#include <QProgressBar>

// A progress bar with the error state of the Windows bar: a failed kind turns its bar red,
// and the bar stays red, whatever its position, until it is set back to normal.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    enum class State { Normal, Error };

    explicit ProgressBar(QWidget *parent = nullptr);

    void setState(State state);
    State state() const { return m_state; }

private:
    State m_state = State::Normal;
};
