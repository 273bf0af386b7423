/*
 * Runs a picture conversion from the command line and reports its outcome as the exit status. The
 * arguments are checked first, then the settings are loaded and overridden, and only then are
 * pictures read, so a usage error costs no loading time. The prompt, the picture list, the run and
 * its progress display live on the stack of one method, which starts the run and waits in a local
 * event loop until the finished signal arrives.
 */
#include "CKonvertMode.h"

#include "app/CPixwandApp.h"
#include "convert/CConsolePrompt.h"
#include "convert/CKonvertProgress.h"
#include "convert/CKonvertRun.h"
#include "convert/CTargetFolder.h"
#include "convert/KonvertStart.h"
#include "files/CProfile.h"
#include "files/FolderScan.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

#include <optional>
#include <unistd.h>

namespace {

// Exit status for a conversion that was refused, did not start or did not end well; kUsage stands
// for a command line or settings that cannot be used.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const QString kSubfolders = QStringLiteral("subfolders");
const QString kPrefix = QStringLiteral("prefix");
const QString kSettings = QStringLiteral("settings");
const QString kSet = QStringLiteral("set");
const QString kExisting = QStringLiteral("existing");
const QString kTarget = QStringLiteral("target");

void addOptions(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addOptions({
            {kSubfolders, QStringLiteral("Mit Unterverzeichnissen einlesen.")},
            {kPrefix, QStringLiteral("Nur Dateien, deren Name mit TEXT beginnt, logisch sortiert."),
             QStringLiteral("TEXT")},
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
    });
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Bilderverzeichnis."));
}

// Without the option the user is asked. An unknown value, an empty one or one in other case such
// as "Keep" gives nullopt, which the caller reports as a usage error.
std::optional<CConsolePrompt::Existing> existingOf(const QCommandLineParser &parser)
{
    if (!parser.isSet(kExisting))
        return CConsolePrompt::AskUser;
    const QString value = parser.value(kExisting);
    if (value == QLatin1String("keep"))
        return CConsolePrompt::Keep;
    if (value == QLatin1String("delete"))
        return CConsolePrompt::Delete;
    if (value == QLatin1String("cancel"))
        return CConsolePrompt::CallOff;
    return std::nullopt;
}

// Applies the pairs in the order given and stops at the first bad one; the pairs before it stay
// applied, so the caller must drop the settings on false.
bool applySets(const QStringList &sets, CKonvertSettings &settings, QString *message)
{
    for (const QString &set : sets) {
        // The first '=' splits: "GROSS_PROZENT=50" has it at 13, giving the key left(13) and the
        // value "50" from 14 on. Later '=' belong to the value, and only the key is trimmed.
        const qsizetype eq = set.indexOf(u'=');
        // Catches both a missing '=' (-1) and an empty key (0).
        if (eq <= 0) {
            *message = QStringLiteral("--set erwartet KEY=VALUE, nicht \"%1\".").arg(set);
            return false;
        }
        if (!settings.Set(set.left(eq).trimmed(), set.mid(eq + 1), message))
            return false;
    }
    return true;
}

// The pictures as the main window reads them: the folder's files, filtered and ordered by
// the prefix, each loaded; a file that fails stays in the list without picture.
QStringList readPictures(const QString &folder, bool subfolders, const QString &prefix,
                         CBildArray &list, IPrompt &prompt)
{
    const QStringList files
            = ListPictureFiles(QFileInfo(folder).absoluteFilePath(), subfolders, prefix);
    list.reserve(int(files.size()));
    for (const QString &file : files) {
        auto *bild = new CBild;
        bild->LoadFromFile(file, &prompt);
        // Appended whether or not loading worked, so entry i of the list belongs to entry i of the
        // returned names; the progress display looks up names by position.
        list.append(bild);
    }
    return files;
}

// Returns the exit status, so that a caller can report and leave in one statement.
int usage(QTextStream &err, const QString &message, const QCommandLineParser &parser)
{
    err << message << '\n' << parser.helpText();
    err.flush();
    return kUsage;
}

} // namespace

QString CKonvertMode::summary() const
{
    return QStringLiteral("stellt die Bilder eines Verzeichnisses im Zielverzeichnis her "
                          "(wie \"Fotoumwandlung ...\")");
}

int CKonvertMode::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    addOptions(parser);
    // The parser skips its first entry as the program name. For "prog MODE DIR", mid(1) leaves
    // "MODE DIR", and the first entry then becomes the program and mode name together. The
    // arguments must therefore hold at least two entries.
    QStringList modeArguments = arguments.mid(1);
    modeArguments[0] = arguments[0] + u' ' + name();
    // parse() only reports an error, where process() would end the program itself; so help and
    // errors are handled here, with the streams and statuses of this mode.
    if (!parser.parse(modeArguments))
        return usage(err, parser.errorText(), parser);
    // Comes before the checks below, so that help is given without SOURCE or a target.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return usage(err, QStringLiteral("Genau ein SOURCE erwartet."), parser);
    if (parser.value(kTarget).isEmpty())
        return usage(err, QStringLiteral("Kein Zielverzeichnis angegeben."), parser);
    const std::optional<CConsolePrompt::Existing> existing = existingOf(parser);
    if (!existing)
        return usage(err, QStringLiteral("--existing erwartet keep, delete oder cancel."), parser);

    const QString source = parser.positionalArguments().first();
    const QString target = parser.value(kTarget);
    QString message;
    CKonvertSettings settings
            = CKonvertSettings::Load(CPixwandApp::ProfileFor(parser.value(kSettings)), &message);
    // The message is the only sign of a failed load that is looked at here.
    if (!message.isEmpty()) {
        err << message << Qt::endl;
        return kUsage;
    }
    // Replaces the folder from the loaded settings before Validate sees them. Validate runs only
    // once every --set has been applied, so it judges the final values.
    settings.m_strTargetDir = target;
    if (!applySets(parser.values(kSet), settings, &message) || !settings.Validate(&message)) {
        err << message << Qt::endl;
        return kUsage;
    }
    // Deleting the target's files would here delete the very pictures to be converted, so this is
    // refused before any of them is read.
    if (*existing == CConsolePrompt::Delete && CTargetFolder::IsSameFolder(target, source)) {
        err << QStringLiteral("Das Zielverzeichnis \"%1\" ist das Bilderverzeichnis: seine "
                              "Dateien werden nicht gelöscht.")
                        .arg(target)
            << Qt::endl;
        return kFailed;
    }

    // The last argument is true only if standard input and standard error are both terminals.
    CConsolePrompt prompt(err, *existing, isatty(STDIN_FILENO) && isatty(STDERR_FILENO));
    CBildArray list;
    const QStringList pictures
            = readPictures(source, parser.isSet(kSubfolders), parser.value(kPrefix), list, prompt);
    // Declared after the prompt and the list, and so destroyed before them, since the run is
    // started with both.
    CKonvertRun run;
    // Made before the start so that no signal is missed. It connects to finished ahead of the loop
    // below, so its failure lines are written before the loop quits.
    CKonvertProgress progress(run, pictures, err, isatty(STDERR_FILENO));
    QEventLoop loop;
    bool ok = false;
    // Queued, so that a run that ends inside Start (nothing to do) still ends the loop.
    QObject::connect(
            &run, &CKonvertRun::finished, &loop,
            [&](bool bOk) {
                ok = bOk;
                loop.quit();
            },
            Qt::QueuedConnection);
    // A refused start must return here: the loop below is ended only by the finished signal.
    if (!startKonvertRun(run, settings, list, source, prompt))
        return kFailed;
    loop.exec();
    return ok ? 0 : kFailed;
}
