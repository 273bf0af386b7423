/*
 * Writes the PHP gallery page of a target folder from the command line. run() checks the arguments
 * and settings first, then lets PhpPage make the folder, look up the archive, count the originals,
 * fill the template and write the result. Because the folder is made after those checks, wrong
 * arguments or unreadable settings leave no new folder behind.
 */
#include "PhpMode.h"

#include "cli/ModeArguments.h"
#include "cli/UserSettings.h"
#include "convert/ConsolePrompt.h"
#include "convert/ConversionSettings.h"
#include "files/SettingsFile.h"
#include "gallery/PhpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

constexpr int kWriteFailed = 1;

// The name is appended to the folder as plain text, so a slash or a dot entry would lead
// elsewhere: "m_index.php" passes, while "sub/a.php", ".." and an empty name do not.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".")
            && name != QLatin1String("..");
}

} // namespace

QString PhpMode::summary() const
{
    return QStringLiteral("schreibt die PHP-Datei der Galerie in ein Zielverzeichnis");
}

int PhpMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    ModeArguments arguments(*this, QStringLiteral("TARGET"), QStringLiteral("Zielverzeichnis."));
    QCommandLineParser &parser = arguments.parser();
    parser.addOptions({
            {QStringLiteral("heading"), QStringLiteral("Bildüberschrift der Seite."),
             QStringLiteral("TEXT")},
            {QStringLiteral("name"),
             QStringLiteral("Name der PHP-Datei im Zielverzeichnis (Standard: m_index.php)."),
             QStringLiteral("FILE")},
            {QStringLiteral("settings"),
             QStringLiteral("Einstellungsdatei, deren Abschnitt KONVERTDLG die Namen der "
                            "Originalbilder und der ZIP-Datei liefert."),
             QStringLiteral("FILE")},
    });
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    // Asks whether the option was given, not whether it has text: an empty heading is accepted.
    if (!parser.isSet(QStringLiteral("heading")))
        return arguments.usageError(QStringLiteral("--heading fehlt."), err);
    const QString fileName = parser.isSet(QStringLiteral("name"))
            ? parser.value(QStringLiteral("name"))
            : QString::fromUtf16(PhpPage::kDefaultFileName);
    if (!isPlainFileName(fileName))
        return arguments.usageError(
                u"Der Name \"" + fileName + u"\" liegt nicht im Zielverzeichnis.", err);

    if (parser.isSet(QStringLiteral("settings"))) {
        const Outcome<void> usable
                = UserSettings::checkNamedSettingsFile(parser.value(QStringLiteral("settings")));
        if (!usable)
            return arguments.usageError(usable.problem().text(), err);
    }
    const SettingsFile settingsFile
            = UserSettings::settingsFileAt(parser.value(QStringLiteral("settings")));
    const Outcome<SettingsSnapshot> stored = settingsFile.read();
    if (!stored) {
        err << stored.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const QString target = arguments.positional();
    // Nothing here asks: the prompt only writes the messages to stderr.
    ConsolePrompt prompt(err, false);
    // QDir takes an empty path for the current directory. The empty text is therefore passed on as
    // it is, so that makePageFolder() refuses it instead of the page landing wherever the program
    // was started.
    const Outcome<PhpPage::PageFolder> made
            = PhpPage::makePageFolder(target.isEmpty() ? target : QDir(target).absolutePath());
    if (!made) {
        prompt.show(made.problem().text(), Prompt::Icon::Warning);
        return ModeArguments::usageExitCode;
    }
    // A warning, not the end: the write below decides. For "/a/b/c" without "/a/b" the folder
    // cannot be made, the warning appears, and then the write fails with exit code 1.
    if (made->notMade)
        prompt.show(made->notMade->text(), Prompt::Icon::Warning);
    const QString folder = made->path;
    const ConversionSettings settings = ConversionSettings::load(*stored);
    const QString originalStem = settings[Kind::Original].name;
    const QString zipName = settings[Kind::Archive].name;
    // Both lookups need the finished folder path with its closing slash. An archive that is not
    // there yields an empty name, which the template receives in place of the configured one.
    const QString page = PhpPage::fillTemplate(parser.value(QStringLiteral("heading")),
                                               PhpPage::existingZipName(folder, zipName),
                                               PhpPage::countOriginals(folder, originalStem));
    const QString path = folder + fileName;
    const Outcome<void> written = PhpPage::write(path, page);
    if (!written) {
        prompt.show(written.problem().text(), Prompt::Icon::Critical);
        return kWriteFailed;
    }
    out << path << Qt::endl;
    return 0;
}
