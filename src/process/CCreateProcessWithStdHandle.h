#pragma once

#include <QString>
#include <QStringList>

class ChildStopper;

// Runs a console program without a window and without a shell, with its standard output
// and standard error merged into one pipe, and hands the end of what it wrote to
// OnOutputText. A subclass decides what becomes of the texts; none of them is shown from
// here, since the runner works on worker threads.
//
// The program and each argument reach the child exactly as given: blanks, quotes or a
// leading dash inside a path can neither split an argument nor add one. The child gets no
// standard input, so a program that would ask a question ends instead of waiting for ever.
//
// The child never outlives the program: it runs in a process group of its own and is
// killed by the kernel when the thread that started it ends, even when the program is
// killed with SIGKILL. A ChildStopper handed in as stopper can call it off from another
// thread; the whole group then ends.
//
// Execute waits for the child to end and reads its output as it comes, so the child never
// blocks on a full pipe; only the last keptOutputBytes are kept, since what went wrong
// stands at the end and a chatty program must not fill the memory. Use one object per run,
// from one thread.
class CCreateProcessWithStdHandle
{
public:
    static constexpr qsizetype keptOutputBytes = 64 * 1024;

    virtual ~CCreateProcessWithStdHandle() = default;

    // True when the child was started, ran to its end and exited with code 0, without being
    // stopped. Its output has then been handed to OnOutputText; so it has after a child that
    // started but failed, crashed or was stopped. A program that cannot be started gives
    // OnStartFailure "CreateProcess" and false, without any output; a stop before the start
    // gives OnStopped and false, and the program is not started.
    bool Execute();

    QString m_strProgram;
    QStringList m_arguments;
    // The child's working folder; empty: the program's own.
    QString workingDirectory;
    // May call the child off from another thread; not owned, may be null.
    ChildStopper *stopper = nullptr;
    // Exit code of the last child that ended normally; -1 when it did not start, crashed or
    // was stopped.
    int m_nExitCode = -1;

protected:
    // The end of the output (at most keptOutputBytes), decoded with the locale's character
    // set.
    virtual void OnOutputText(const QString &strText) = 0;
    // The failing step's name ("CreateProcess").
    virtual void OnStartFailure(const QString &strStep) = 0;
    // The stopper called the child off, before or while it ran.
    virtual void OnStopped() = 0;
};
