#pragma once

#include <QString>
#include <QStringList>

class ChildStopper;

// Runs a console program without a window and without a shell, with its standard output
// and standard error merged into one pipe, and gives back the end of what it wrote with how
// it ended. Nothing is shown from here, since the runner works on worker threads: the user
// interface or the command line decides what becomes of the result.
//
// The program and each argument reach the child exactly as given: blanks, quotes or a
// leading dash inside a path can neither split an argument nor add one. The child gets no
// standard input, so a program that would ask a question ends instead of waiting for ever.
//
// Nothing the child starts outlives the run: the child runs in a process group of its own,
// which is killed when the child has ended (what a wrapper script left running goes with
// it). The kernel kills the child when the thread that started it ends, and a watchdog
// process kills the whole group when the program ends in any other way, even by SIGKILL.
// A ChildStopper handed in as stopper can call it off from another thread; the whole group
// then ends.
//
// run() waits for the child to end and reads its output as it comes, so the child never
// blocks on a full pipe; only the last keptOutputBytes are kept, since what went wrong
// stands at the end and a chatty program must not fill the memory. It may be called from
// any thread, one call at a time per object.
class ChildProcess
{
public:
    static constexpr qsizetype keptOutputBytes = 64 * 1024;

    struct Result
    {
        // The child was started, ran to its end and exited with code 0, without being
        // stopped.
        bool ok = false;
        // Of a child that ended normally; -1 when it did not start, crashed or was stopped.
        int exitCode = -1;
        // The end of the output (at most keptOutputBytes), decoded with the locale's
        // character set; empty when the child did not start.
        QString output;
        // Why the program cannot be started, in German (errorText of startError), or
        // stoppedText() after the stopper called the child off; empty when the child started
        // and ran to its end.
        QString error;
        // The errno of a program that cannot be started (missing, not executable, a folder,
        // no program the system can run); 0 when it started.
        int startError = 0;
        // The signal that ended a child that crashed or was killed from outside; 0 otherwise.
        int crashSignal = 0;
    };

    static QString stoppedText() { return QStringLiteral("abgebrochen"); }

    Result run() const;

    QString program;
    QStringList arguments;
    // The child's working folder; empty: the program's own.
    QString workingDirectory;
    // May call the child off from another thread; not owned, may be null. A stop before the
    // start keeps the program from being started at all.
    ChildStopper *stopper = nullptr;
};
