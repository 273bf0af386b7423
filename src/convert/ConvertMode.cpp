#include "ConvertMode.h"

#include "browser/CommandLineReading.h"
#include "cli/PictureFolderArguments.h"
#include "cli/ReaderWatch.h"
#include "cli/TerminationSignals.h"
#include "cli/UserSettings.h"
#include "convert/ConsolePrompt.h"
#include "convert/ConversionProgress.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionStart.h"
#include "convert/ConversionTexts.h"
#include "convert/PromptedStart.h"
#include "files/CanonicalFolder.h"
#include "files/NumberText.h"
#include "files/RawPath.h"
#include "files/SettingsFile.h"
#include "imaging/PictureList.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTextStream>

#include <optional>
#include <unistd.h>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = ModeArguments::usageExitCode;

const QString kSettings = QStringLiteral("settings");
const QString kSet = QStringLiteral("set");
const QString kExisting = QStringLiteral("existing");
const QString kTarget = QStringLiteral("target");
const QString kMemory = QStringLiteral("memory-mb");

void addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
            {kSettings,
             QStringLiteral("Einstellungsdatei (Abschnitt \"KONVERTDLG\"); ohne sie die des "
                            "Programms. Sie wird nie geschrieben."),
             QStringLiteral("FILE")},
            {kSet,
             QStringLiteral("Setzt einen Schlüssel, z. B. GROSS_PROZENT=50 oder RAW_PAARE=RAW "
                            "(mehrfach)."),
             QStringLiteral("KEY=VALUE")},
            {kExisting,
             QStringLiteral("Was mit den Dateien im Zielverzeichnis geschieht: keep, delete "
                            "(in den Papierkorb), purge (in den Papierkorb oder, wo keiner sie "
                            "nimmt, endgültig) oder cancel; ohne die Option wird gefragt."),
             QStringLiteral("keep|delete|purge|cancel")},
            {kTarget, QStringLiteral("Zielverzeichnis."), QStringLiteral("DIR")},
            {kMemory,
             QStringLiteral("Wie viel Speicher die dekodierten Bilder zusammen belegen dürfen, "
                            "in MB (ohne die Option 1024); ein größeres Bild läuft allein."),
             QStringLiteral("N")},
    });
}

// The decode budget in bytes; 0 without the option, a Problem for a value that is no
// positive number.
Outcome<qint64> memoryBudgetOf(const QCommandLineParser &parser)
{
    if (!parser.isSet(kMemory))
        return qint64(0);
    const std::optional<quint32> megabytes = parseNumberText(parser.value(kMemory));
    if (!megabytes || *megabytes == 0)
        return Problem::because(QStringLiteral("--memory-mb erwartet eine positive ganze Zahl."));
    return qint64(*megabytes) << 20;
}

// The answer that --existing gives to the question about the files in the target folder;
// nothing without the option, when the user is asked.
using FixedAnswer = std::optional<ExistingFilesAnswer>;

Outcome<FixedAnswer> existingOf(const QCommandLineParser &parser)
{
    if (!parser.isSet(kExisting))
        return FixedAnswer();
    const QString value = parser.value(kExisting);
    if (value == QLatin1String("keep"))
        return FixedAnswer(ExistingFilesAnswer::Keep);
    if (value == QLatin1String("delete"))
        return FixedAnswer(ExistingFilesAnswer::Delete);
    if (value == QLatin1String("purge"))
        return FixedAnswer(ExistingFilesAnswer::Purge);
    if (value == QLatin1String("cancel"))
        return FixedAnswer(ExistingFilesAnswer::CallOff);
    return Problem::because(QStringLiteral("--existing erwartet keep, delete, purge oder cancel."));
}

// The command line's answer to the question: the fixed one of --existing, written with the
// question, or the user's on the terminal. "delete" never deletes the pictures themselves:
// for the picture folder it calls the run off and says why; nor does it delete anything for
// good where no trash can take the files: that takes "purge".
ExistingFilesQuestion answering(ConsolePrompt &prompt, FixedAnswer fixed, QTextStream &err)
{
    return [&prompt, fixed, &err](const ExistingFiles &files) {
        if (!fixed)
            return PromptedStart::askingThrough(prompt)(files);
        if (files.sourceFolder && *fixed == ExistingFilesAnswer::Delete) {
            err << QStringLiteral("Das Zielverzeichnis \"%1\" ist das Bilderverzeichnis: seine "
                                  "Dateien werden nicht gelöscht.")
                            .arg(displayPath(files.target))
                << Qt::endl;
            return ExistingFilesAnswer::CallOff;
        }
        if (!files.noTrash.isEmpty() && *fixed == ExistingFilesAnswer::Delete) {
            err << files.noTrashRefusal()
                << QStringLiteral("\nEndgültig gelöscht werden sie mit --existing purge.")
                << Qt::endl;
            return ExistingFilesAnswer::CallOff;
        }
        prompt.tellAnswered(files.question(), PromptedStart::buttonOf(files, *fixed));
        return *fixed;
    };
}

bool setsTheTarget(const QStringList &sets)
{
    for (const QString &set : sets) {
        if (set.section(u'=', 0, 0)
                    .trimmed()
                    .compare(QLatin1String("ERG_VERZ"), Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

// The settings of the run, checked once: the file (which must be readable and hold numbers
// where numbers belong), the target and the --set values over it.
Outcome<ConversionPlan> planOf(const SettingsFile &settingsFile, const QString &target,
                               const QStringList &sets)
{
    const Outcome<SettingsSnapshot> stored = settingsFile.read();
    if (!stored)
        return stored.problem();
    if (const Outcome<void> readable
        = ConversionSettings::checkStored(*stored, settingsFile.path());
        !readable)
        return readable.problem();
    ConversionSettings settings = ConversionSettings::load(*stored);
    settings.m_targetFolder = target;
    if (const Outcome<void> taken = settings.setAll(sets); !taken)
        return taken.problem();
    return ConversionPlan::check(settings);
}

} // namespace

QString ConvertMode::summary() const
{
    return QStringLiteral("stellt die Bilder eines Verzeichnisses im Zielverzeichnis her "
                          "(wie \"Fotoumwandlung ...\")");
}

int ConvertMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    PictureFolderArguments arguments(*this, QStringLiteral("SOURCE"));
    QCommandLineParser &parser = arguments.parser();
    addOptions(parser);
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    if (parser.value(kTarget).isEmpty())
        return arguments.usageError(noTargetFolderText(), err);
    const Outcome<FixedAnswer> existing = existingOf(parser);
    if (!existing)
        return arguments.usageError(existing.problem().text(), err);
    const Outcome<qint64> memoryBudget = memoryBudgetOf(parser);
    if (!memoryBudget)
        return arguments.usageError(memoryBudget.problem().text(), err);

    const QString source = arguments.positional();
    const QString target = parser.value(kTarget);
    Outcome<void> usable = checkPictureFolder(source);
    if (usable && parser.isSet(kSettings))
        usable = UserSettings::checkNamedSettingsFile(parser.value(kSettings));
    if (usable && setsTheTarget(parser.values(kSet)))
        usable = Problem::because(QStringLiteral("Das Zielverzeichnis kommt aus --target, nicht "
                                                 "aus --set ERG_VERZ=..."));
    if (!usable)
        return arguments.usageError(usable.problem().text(), err);
    // Read once, by one open: the user's own file is refused as a named one would be.
    Outcome<ConversionPlan> plan = planOf(UserSettings::settingsFileAt(parser.value(kSettings)),
                                          target, parser.values(kSet));
    if (!plan) {
        err << plan.problem().text() << Qt::endl;
        return kUsage;
    }

    ConsolePrompt prompt(err, isatty(STDIN_FILENO) && isatty(STDERR_FILENO));
    PictureList list;
    // Canonical, so that the messages name the pictures wherever the program was started,
    // and a saved order is found by the folder the window saved it for.
    const QString folder = canonicalFolder(source);
    PictureReadingHooks reading;
    reading.unreadable = [&prompt](const UnreadableFile &file) {
        prompt.show(file.message(), Prompt::Icon::Warning);
    };
    // Our own outputs of an earlier run into a folder below the photos are no photos.
    const QStringList pictures
            = readForCommandLine(arguments, folder, list, reading, err,
                                 plan->settings().ownOutputs(), plan->settings().rawPairs);
    ConversionRun run;
    run.setEndStep(m_endStep);
    if (*memoryBudget > 0)
        run.setMemoryBudget(*memoryBudget);
    ConversionProgress progress(run, pictures, err, isatty(STDERR_FILENO));
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&run, &ConversionRun::finished, &loop, [&](bool succeeded) {
        ok = succeeded;
        loop.quit();
    });
    const Outcome<ClearedFiles> cleared = startConversionRun(run, std::move(*plan), list, folder,
                                                             answering(prompt, *existing, err));
    if (!PromptedStart::tell(prompt, cleared))
        return kFailed;
    progress.setEndNote(cleared->trashedText());
    // Ctrl+C, a kill or a closed terminal ends the run in order: no half-made file, no
    // 7-Zip left running. So does a reader of the progress that went away.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::arrived, &run, &ConversionRun::callOff);
    bool outputLost = false;
    const auto loseOutput = [&] {
        outputLost = true;
        run.callOff();
    };
    QObject::connect(&progress, &ConversionProgress::outputLost, &run, loseOutput);
    ReaderWatch readerWatch;
    QObject::connect(&readerWatch, &ReaderWatch::gone, &run, loseOutput);
    loop.exec();
    if (termination.received())
        return 128 + termination.received();
    return ok && !outputLost ? 0 : kFailed;
}
