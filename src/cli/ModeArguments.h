#pragma once

#include "cli/ListOrder.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

class CommandMode;
class QTextStream;

// The argument handling that every command-line mode shares: a parser with the mode's
// summary, the help option and exactly one positional argument; parsing of
// `pixwand MODE ...`; help on out with exit code 0;
// an unknown option, a missing value or a wrong number of positional arguments as a message
// and the help on err with exit code 2. A mode adds its own options to parser() before
// parse() and checks its own rules afterwards with usageError().
class ModeArguments
{
public:
    static constexpr int usageExitCode = 2;

    ModeArguments(const CommandMode &mode, const QString &positionalName,
                  const QString &positionalDescription);

    QCommandLineParser &parser() { return m_parser; }
    const QCommandLineParser &parser() const { return m_parser; }

    // arguments[0] is the program, arguments[1] the mode's name. Returns the exit code when
    // the run ends here (help shown or usage error), nothing when the mode goes on.
    std::optional<int> parse(const QStringList &arguments, QTextStream &out, QTextStream &err);

    // The one positional argument; valid after parse() returned nothing.
    QString positional() const;

    // --subfolders and --prefix TEXT, for the modes that read a picture folder as the main
    // window does; their values after parse().
    void addPictureFolderOptions();
    bool subfolders() const;
    QString prefix() const;

    // --order name|time|saved, for the modes that put the pictures in order; parse() refuses
    // any other value. Without the option the reading order.
    void addOrderOption();
    ListOrder order() const;

    // Writes text and the help to err and returns the exit code for wrong arguments.
    int usageError(const QString &text, QTextStream &err) const;

private:
    QString m_positionalName;
    bool m_hasOrderOption = false;
    QCommandLineParser m_parser;
};
