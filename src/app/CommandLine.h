#pragma once

#include "cli/CommandMode.h"

#include <memory>
#include <vector>

// Dispatches `pixwand MODE ...` to the mode of that name; `pixwand --help` lists them all.
class CommandLine
{
public:
    CommandLine();

    // True when the arguments ask for a headless mode rather than the window: the first
    // argument names a mode or asks for help or the version.
    static bool isCommandLine(const QStringList &arguments);

    int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

    static constexpr int kUsageError = 2;

private:
    void printHelp(QTextStream &out) const;

    std::vector<std::unique_ptr<CommandMode>> m_modes;
};
