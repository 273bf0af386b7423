#pragma once

#include <QString>

// Why something failed, as a value the caller branches on and a front end shows: what was
// being done, with which file, the reason in the user's language and the system's error
// number where there is one. The core never shows it itself.
struct Problem
{
    QString reason; // in German, ready for the user; never empty for a real failure
    QString path; // the file or folder concerned, empty when none is
    int error = 0; // errno where the system gave one, else 0

    static Problem because(QString reason, QString path = {}, int error = 0)
    {
        return Problem {std::move(reason), std::move(path), error};
    }
    // The reason of a failed system call on path, in German (errorText).
    static Problem fromErrno(int error, QString path = {});

    // The text a front end shows: the reason alone; the callers that name the file put it
    // into the reason where the sentence needs it.
    const QString &text() const { return reason; }
};
