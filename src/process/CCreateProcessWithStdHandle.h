#pragma once

#include <QString>
#include <QStringList>

// Runs a console program without a window and without a shell, with its standard output
// and standard error merged into one pipe, and hands everything it wrote to OnOutputText.
// A subclass decides what becomes of the texts; none of them is shown from here, since the
// runner works on worker threads.
//
// The program and each argument reach the child exactly as given: blanks, quotes or a
// leading dash inside a path can neither split an argument nor add one. The child gets no
// standard input, so a program that would ask a question ends instead of waiting for ever.
//
// Execute waits for the child to end and reads its output to the end; it never leaves the
// child blocked on a full pipe. Use one object per run, from one thread.
class CCreateProcessWithStdHandle
{
public:
    virtual ~CCreateProcessWithStdHandle() = default;

    // True when the child was started, ran to its end and exited with code 0. Its output
    // has then been handed to OnOutputText; so it has after a child that started but
    // failed or crashed. A program that cannot be started gives OnStartFailure
    // "CreateProcess" and false, without any output.
    bool Execute();

    QString m_strProgram;
    QStringList m_arguments;
    // Exit code of the last child that ended normally; -1 when it did not start or crashed.
    int m_nExitCode = -1;

protected:
    // The whole output, decoded with the locale's character set.
    virtual void OnOutputText(const QString &strText) = 0;
    // The failing step's name ("CreateProcess").
    virtual void OnStartFailure(const QString &strStep) = 0;
};
