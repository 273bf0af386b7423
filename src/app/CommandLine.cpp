/*
 * Routes a command line to one of a fixed set of modes. The constructor builds them once; run()
 * answers help and version itself and otherwise hands the full argument list to the mode whose
 * name equals the first argument. isCommandLine() tells the caller beforehand whether to come here
 * at all, and it tests the same options as run(), so a new dashed option has to be added to both.
 */
#include "CommandLine.h"

#include "browser/ListMode.h"
#include "cli/UserSettings.h"
#include "convert/ConversionSettings.h"
#include "convert/ConvertMode.h"
#include "gallery/GalleryWriter.h"
#include "gallery/HtmlMode.h"
#include "gallery/PhpMode.h"

#include <QTextStream>

namespace {

const QStringList kHelpOptions
        = {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("help")};
const QString kVersionOption = QStringLiteral("--version");

std::vector<std::unique_ptr<CommandMode>> allModes()
{
    std::vector<std::unique_ptr<CommandMode>> modes;
    // The order of these calls is the order of the modes in the help text.
    modes.push_back(std::make_unique<ListMode>(
            [](const QString &settingsPath,
               const QStringList &sets) -> Outcome<ListMode::ReadingSettings> {
                ConversionSettings settings
                        = ConversionSettings::load(UserSettings::settingsFileAt(settingsPath));
                // Applied after loading, so these values override the ones from the file; a
                // problem with them is returned instead of settings.
                if (Outcome<void> taken = settings.setAll(sets); !taken)
                    return taken.problem();
                return ListMode::ReadingSettings {settings.ownOutputs(), settings.rawPairs};
            }));
    modes.push_back(std::make_unique<ConvertMode>(&GalleryWriter::writeAtRunEnd));
    modes.push_back(std::make_unique<PhpMode>());
    modes.push_back(std::make_unique<HtmlMode>());
    return modes;
}

} // namespace

CommandLine::CommandLine()
    : m_modes(allModes())
{ }

bool CommandLine::isCommandLine(const QStringList &arguments)
{
    // arguments[0] is the program itself. "pixwand foo" still counts as a command line although no
    // mode has that name; run() then reports it and returns kUsageError.
    if (arguments.size() < 2)
        return false;
    const QString &first = arguments[1];
    // Other options that start with a dash belong to Qt's window system (-platform ...).
    return !first.startsWith(u'-') || kHelpOptions.contains(first) || first == kVersionOption;
}

int CommandLine::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString first = arguments.value(1);
    if (kHelpOptions.contains(first)) {
        printHelp(out);
        return 0;
    }
    if (first == kVersionOption) {
        out << "pixwand " << PIXWAND_VERSION_TEXT << Qt::endl;
        return 0;
    }
    for (const auto &mode : m_modes) {
        if (mode->name() == first)
            return mode->run(arguments, out, err);
    }
    err << "pixwand: unbekannter Modus \"" << first << "\"" << Qt::endl;
    printHelp(err);
    return kUsageError;
}

void CommandLine::printHelp(QTextStream &out) const
{
    out << "Aufruf: pixwand [MODUS [OPTIONEN]]\n\n"
           "Ohne Modus startet das Programmfenster. Modi (Hilfe zu jedem mit "
           "pixwand MODUS --help):\n";
    // Padding to ten columns lines up the summaries: a name of four letters gets six spaces.
    for (const auto &mode : m_modes)
        out << "  " << mode->name().leftJustified(10) << mode->summary() << '\n';
    out.flush();
}
