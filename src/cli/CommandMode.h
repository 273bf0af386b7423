#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// One headless mode of the program (`pixwand MODE ...`). A mode parses its own arguments
// with QCommandLineParser and returns the process exit code: 0 for success, 2 for wrong
// arguments (after a usage message on err), other codes as the mode documents.
class CommandMode
{
public:
    virtual ~CommandMode() = default;

    virtual QString name() const = 0;
    // One line for the program's --help.
    virtual QString summary() const = 0;
    // arguments[0] is the program, arguments[1] the mode's name.
    virtual int run(const QStringList &arguments, QTextStream &out, QTextStream &err) = 0;
};
