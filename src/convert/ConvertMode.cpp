#include "ConvertMode.h"

#include "browser/PictureReading.h"
#include "cli/ModeArguments.h"
#include "cli/ReaderWatch.h"
#include "cli/TerminationSignals.h"
#include "cli/UserSettings.h"
#include "convert/ConsolePrompt.h"
#include "convert/ConversionProgress.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionStart.h"
#include "convert/ConversionTexts.h"
#include "convert/TargetFolder.h"
#include "files/CanonicalFolder.h"
#include "files/FolderScan.h"
#include "files/NumberText.h"
#include "files/RawPath.h"
#include "files/SettingsFile.h"
#include "imaging/CommandLineOrder.h"
#include "imaging/PictureEntry.h"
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
            {kSet, QStringLiteral("Setzt einen Schlüssel, z. B. GROSS_PROZENT=50 (mehrfach)."),
             QStringLiteral("KEY=VALUE")},
            {kExisting,
             QStringLiteral("Was mit den Dateien im Zielverzeichnis geschieht: keep, delete "
                            "oder cancel; ohne die Option wird gefragt."),
             QStringLiteral("keep|delete|cancel")},
            {kTarget, QStringLiteral("Zielverzeichnis."), QStringLiteral("DIR")},
            {kMemory,
             QStringLiteral("Wie viel Speicher die dekodierten Bilder zusammen belegen dürfen, "
                            "in MB (ohne die Option 1024); ein größeres Bild läuft allein."),
             QStringLiteral("N")},
    });
}

// The decode budget in bytes; 0 without the option, nothing for a value that is no
// positive number.
std::optional<qint64> memoryBudgetOf(const QCommandLineParser &parser)
{
    if (!parser.isSet(kMemory))
        return 0;
    const std::optional<quint32> megabytes = parseNumberText(parser.value(kMemory));
    if (!megabytes || *megabytes == 0)
        return std::nullopt;
    return qint64(*megabytes) << 20;
}

std::optional<ConsolePrompt::Existing> existingOf(const QCommandLineParser &parser)
{
    if (!parser.isSet(kExisting))
        return ConsolePrompt::Existing::AskUser;
    const QString value = parser.value(kExisting);
    if (value == QLatin1String("keep"))
        return ConsolePrompt::Existing::Keep;
    if (value == QLatin1String("delete"))
        return ConsolePrompt::Existing::Delete;
    if (value == QLatin1String("cancel"))
        return ConsolePrompt::Existing::CallOff;
    return std::nullopt;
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

bool applySets(const QStringList &sets, ConversionSettings &settings, QString *message)
{
    for (const QString &set : sets) {
        const qsizetype eq = set.indexOf(u'=');
        if (eq <= 0) {
            *message = QStringLiteral("--set erwartet KEY=VALUE, nicht \"%1\".").arg(set);
            return false;
        }
        if (!settings.set(set.left(eq).trimmed(), set.mid(eq + 1), message))
            return false;
    }
    return true;
}

} // namespace

QString ConvertMode::summary() const
{
    return QStringLiteral("stellt die Bilder eines Verzeichnisses im Zielverzeichnis her "
                          "(wie \"Fotoumwandlung ...\")");
}

int ConvertMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    ModeArguments arguments(*this, QStringLiteral("SOURCE"), QStringLiteral("Bilderverzeichnis."));
    QCommandLineParser &parser = arguments.parser();
    arguments.addPictureFolderOptions();
    arguments.addOrderOption();
    addOptions(parser);
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    if (parser.value(kTarget).isEmpty())
        return arguments.usageError(noTargetFolderText(), err);
    const std::optional<ConsolePrompt::Existing> existing = existingOf(parser);
    if (!existing)
        return arguments.usageError(QStringLiteral("--existing erwartet keep, delete oder cancel."),
                                    err);
    const std::optional<qint64> memoryBudget = memoryBudgetOf(parser);
    if (!memoryBudget)
        return arguments.usageError(
                QStringLiteral("--memory-mb erwartet eine positive ganze Zahl."), err);

    const QString source = arguments.positional();
    const QString target = parser.value(kTarget);
    QString message = pictureFolderProblem(source);
    if (message.isEmpty() && parser.isSet(kSettings))
        message = UserSettings::settingsFileProblem(parser.value(kSettings));
    if (message.isEmpty() && setsTheTarget(parser.values(kSet)))
        message = QStringLiteral("Das Zielverzeichnis kommt aus --target, nicht aus --set "
                                 "ERG_VERZ=...");
    if (!message.isEmpty())
        return arguments.usageError(message, err);
    // Read once, by one open: the user's own file is refused as a named one would be.
    const SettingsFile profile = UserSettings::profileFor(parser.value(kSettings));
    const SettingsSnapshot stored = profile.read(&message);
    ConversionSettings settings;
    if (message.isEmpty())
        settings = ConversionSettings::load(stored, profile.path(), &message);
    if (!message.isEmpty()) {
        err << message << Qt::endl;
        return kUsage;
    }
    settings.m_targetDir = target;
    if (!applySets(parser.values(kSet), settings, &message) || !settings.validate(&message)) {
        err << message << Qt::endl;
        return kUsage;
    }
    if (*existing == ConsolePrompt::Existing::Delete
        && TargetFolder::isSameFolder(target, source)) {
        err << QStringLiteral("Das Zielverzeichnis \"%1\" ist das Bilderverzeichnis: seine "
                              "Dateien werden nicht gelöscht.")
                        .arg(displayPath(target))
            << Qt::endl;
        return kFailed;
    }

    ConsolePrompt prompt(err, *existing, isatty(STDIN_FILENO) && isatty(STDERR_FILENO));
    PictureList list;
    // Canonical, so that the messages name the pictures wherever the program was started,
    // and a saved order is found by the folder the window saved it for.
    const QString folder = canonicalFolder(source);
    const QStringList read
            = readPictures(folder, arguments.subfolders(), arguments.prefix(), list, &prompt).paths;
    if (!arguments.prefix().isEmpty() && !read.isEmpty()
        && !anyNameBeginsWith(read, arguments.prefix()))
        err << noNameBeginsWithText(arguments.prefix()) << Qt::endl;
    for (const QString &note : CommandLineOrder::apply(arguments.order(), list, folder,
                                                       arguments.subfolders(), arguments.prefix()))
        err << note << Qt::endl;
    QStringList pictures;
    for (int i = 0; i < list.size(); ++i)
        pictures.append(list.at(i)->m_listedPath);
    ConversionRun run;
    if (*memoryBudget > 0)
        run.setMemoryBudget(*memoryBudget);
    ConversionProgress progress(run, pictures, err, isatty(STDERR_FILENO));
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&run, &ConversionRun::finished, &loop, [&](bool succeeded) {
        ok = succeeded;
        loop.quit();
    });
    if (!startConversionRun(run, settings, list, folder, prompt))
        return kFailed;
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
