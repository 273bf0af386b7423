/*
 * Writes the gallery's PHP page from the command line, without a dialog. run parses the arguments,
 * refuses bad ones before the target folder is prepared, then fills the template from the heading,
 * the names in the settings and the pictures counted in the folder, and writes it. What the
 * PhpPage code has to tell a user reaches the error stream through a prompt that does not wait for
 * an answer; only the help asked for and the path of the finished page go to the output stream.
 */
#include "CPhpMode.h"

#include "app/CPixwandApp.h"
#include "files/CProfile.h"
#include "convert/CKonvertSettings.h"
#include "framework/IPrompt.h"
#include "gallery/PhpPage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Exit codes: 1 means the page could not be written, 2 that the arguments or the target folder
// were refused before that.
constexpr int kWriteFailed = 1;
constexpr int kUsageError = 2;

// The command line has nobody to click OK: messages go to stderr.
class CStreamPrompt : public IPrompt
{
public:
    explicit CStreamPrompt(QTextStream &err)
        : m_err(err)
    { }
    Button ask(const QString &text, Buttons, Button defaultButton, Icon) override
    {
        // The text is printed and the caller's default is taken as the answer at once, so nothing
        // waits for standard input.
        show(text, Question);
        return defaultButton;
    }
    void show(const QString &text, Icon) override { m_err << text << Qt::endl; }

private:
    QTextStream &m_err;
};

bool isPlainFileName(const QString &name)
{
    // run simply appends the name to the folder, so a slash or a dot name could lead out of it:
    // "../x.php" and ".." are both refused.
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".")
            && name != QLatin1String("..");
}

int usageError(const QString &text, const QCommandLineParser &parser, QTextStream &err)
{
    err << text << '\n' << parser.helpText();
    err.flush();
    return kUsageError;
}

} // namespace

QString CPhpMode::summary() const
{
    return QStringLiteral("schreibt die PHP-Datei der Galerie in ein Zielverzeichnis");
}

int CPhpMode::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    parser.addHelpOption();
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
    parser.addPositionalArgument(QStringLiteral("TARGET"), QStringLiteral("Zielverzeichnis."));
    QStringList modeArguments = arguments.mid(1);
    // arguments holds the program and then the mode, so it needs at least two entries. The parser
    // skips its first entry as the program name: {prog, mode, --heading, X, dir} becomes {"prog
    // mode", --heading, X, dir}.
    modeArguments[0] = arguments[0] + u' ' + name();
    // Unlike process(), parse() neither prints nor exits, so errors and --help are dealt with here
    // and run keeps control of the exit code.
    if (!parser.parse(modeArguments))
        return usageError(parser.errorText(), parser, err);
    // Comes before the checks below, so that --help works without TARGET and --heading.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("Genau ein TARGET erwartet."), parser, err);
    // Whether the option was given counts, not its value: an explicitly empty heading is accepted.
    if (!parser.isSet(QStringLiteral("heading")))
        return usageError(QStringLiteral("--heading fehlt."), parser, err);
    const QString fileName = parser.isSet(QStringLiteral("name"))
            ? parser.value(QStringLiteral("name"))
            : QString::fromUtf16(PhpPage::kDefaultFileName);
    if (!isPlainFileName(fileName))
        return usageError(u"Der Name \"" + fileName + u"\" liegt nicht im Zielverzeichnis.", parser,
                          err);

    const QString target = parser.positionalArguments().first();
    CStreamPrompt prompt(err);
    // QDir makes the current directory out of an empty path, so an empty TARGET is handed on as it
    // is instead of silently meaning that directory.
    const QString folder = PhpPage::PrepareTargetFolder(
            target.isEmpty() ? target : QDir(target).absolutePath(), prompt);
    if (folder.isEmpty())
        return kUsageError;
    const CKonvertSettings settings = CKonvertSettings::Load(
            CPixwandApp::ProfileFor(parser.value(QStringLiteral("settings"))));
    const QString orgStem = settings[KIND_ORG].name;
    const QString zipName = settings[KIND_ZIP].name;
    const QString page = PhpPage::FillTemplate(parser.value(QStringLiteral("heading")),
                                               PhpPage::ExistingZipName(folder, zipName),
                                               PhpPage::CountOrgPictures(folder, orgStem));
    const QString path = folder + fileName;
    const CAtomicFile::Result written = PhpPage::Write(path, page);
    if (!written) {
        prompt.show(PhpPage::WriteErrorMessage(written.error, path), IPrompt::Critical);
        return kWriteFailed;
    }
    out << path << Qt::endl;
    return 0;
}
