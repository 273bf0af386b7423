/*
 * Sits between a mode and QCommandLineParser: construction registers the help option and the
 * positional argument, the add functions register further options, and parse() checks the command
 * line. Options must be registered before parse(), which otherwise takes them for unknown. Their
 * values are read out of the parser afterwards, so only the positional name and the order flag are
 * kept beside it.
 */
#include "ModeArguments.h"

#include "cli/CommandMode.h"

#include <QTextStream>

namespace {

// Case counts, so "Name" is refused. There is no word for ListOrder::Reading: it is reached by
// leaving the option out.
std::optional<ListOrder> orderNamed(const QString &name)
{
    if (name == QLatin1String("name"))
        return ListOrder::Name;
    if (name == QLatin1String("time"))
        return ListOrder::Time;
    if (name == QLatin1String("saved"))
        return ListOrder::Saved;
    return std::nullopt;
}

} // namespace

ModeArguments::ModeArguments(const CommandMode &mode, const QString &positionalName,
                             const QString &positionalDescription)
    : m_positionalName(positionalName)
{
    m_parser.setApplicationDescription(mode.summary());
    m_parser.addHelpOption();
    m_parser.addPositionalArgument(positionalName, positionalDescription);
}

std::optional<int> ModeArguments::parse(const QStringList &arguments, QTextStream &out,
                                        QTextStream &err)
{
    // The parser takes its first argument for the program and skips it; the mode's name
    // must not count as a positional argument.
    const QStringList modeArguments = QStringList {arguments.value(0)} + arguments.mid(2);
    // QCommandLineParser::process() would print and end the program itself; parse() only reports,
    // so the exit code can go back to the caller.
    if (!m_parser.parse(modeArguments))
        return usageError(m_parser.errorText(), err);
    // Checked before the number of positional arguments, so that --help without a folder gives the
    // help and 0, not a usage error.
    if (m_parser.isSet(QStringLiteral("help"))) {
        out << m_parser.helpText();
        out.flush();
        return 0;
    }
    // The flag comes first because Qt warns when isSet() is asked about an option that was never
    // registered.
    if (m_hasOrderOption && m_parser.isSet(QStringLiteral("order"))
        && !orderNamed(m_parser.value(QStringLiteral("order"))))
        return usageError(QStringLiteral("Unbekannte Reihenfolge \"%1\": name, time oder saved "
                                         "erwartet.")
                                  .arg(m_parser.value(QStringLiteral("order"))),
                          err);
    if (m_parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("Genau ein %1 erwartet.").arg(m_positionalName), err);
    return std::nullopt;
}

QString ModeArguments::positional() const
{
    return m_parser.positionalArguments().value(0);
}

namespace {

const QString kSubfolders = QStringLiteral("subfolders");
const QString kPrefix = QStringLiteral("prefix");

} // namespace

void ModeArguments::addPictureFolderOptions()
{
    m_parser.addOptions({
            {kSubfolders, QStringLiteral("Mit Unterverzeichnissen einlesen.")},
            {kPrefix, QStringLiteral("Nur Dateien, deren Name mit TEXT beginnt, logisch sortiert."),
             QStringLiteral("TEXT")},
    });
}

bool ModeArguments::subfolders() const
{
    return m_parser.isSet(kSubfolders);
}

QString ModeArguments::prefix() const
{
    // Empty when the option was not given, and just as well for an empty TEXT.
    return m_parser.value(kPrefix);
}

void ModeArguments::addOrderOption()
{
    m_hasOrderOption = true;
    m_parser.addOption(
            {QStringLiteral("order"),
             QStringLiteral("Reihenfolge: name (natürlich sortiert), time (Aufnahmezeit) oder "
                            "saved (wie im Fenster gespeichert). Ohne die Option die "
                            "Reihenfolge des Einlesens."),
             QStringLiteral("ORDER")});
}

ListOrder ModeArguments::order() const
{
    if (!m_hasOrderOption || !m_parser.isSet(QStringLiteral("order")))
        return ListOrder::Reading;
    // value() takes the last of repeated options, here as in parse(): `--order foo --order name`
    // passes and sorts by name.
    return orderNamed(m_parser.value(QStringLiteral("order"))).value_or(ListOrder::Reading);
}

int ModeArguments::usageError(const QString &text, QTextStream &err) const
{
    err << text << '\n' << m_parser.helpText();
    err.flush();
    return usageExitCode;
}
