#include "PhpMode.h"

#include "cli/ModeArguments.h"
#include "cli/UserSettings.h"
#include "convert/ConversionSettings.h"
#include "files/SettingsFile.h"
#include "framework/Prompt.h"
#include "gallery/PhpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

constexpr int kWriteFailed = 1;

// The command line has nobody to click OK: messages go to stderr.
class StreamPrompt : public Prompt
{
public:
    explicit StreamPrompt(QTextStream &err)
        : m_err(err)
    { }
    Button ask(const QString &text, Buttons, Button defaultButton, Icon) override
    {
        show(text, Icon::Question);
        return defaultButton;
    }
    void show(const QString &text, Icon) override { m_err << text << Qt::endl; }

private:
    QTextStream &m_err;
};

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
    if (!parser.isSet(QStringLiteral("heading")))
        return arguments.usageError(QStringLiteral("--heading fehlt."), err);
    const QString fileName = parser.isSet(QStringLiteral("name"))
            ? parser.value(QStringLiteral("name"))
            : QString::fromUtf16(PhpPage::kDefaultFileName);
    if (!isPlainFileName(fileName))
        return arguments.usageError(
                u"Der Name \"" + fileName + u"\" liegt nicht im Zielverzeichnis.", err);

    if (parser.isSet(QStringLiteral("settings"))) {
        const QString problem
                = UserSettings::settingsFileProblem(parser.value(QStringLiteral("settings")));
        if (!problem.isEmpty())
            return arguments.usageError(problem, err);
    }
    QString problem;
    const SettingsFile profile = UserSettings::profileFor(parser.value(QStringLiteral("settings")));
    const SettingsSnapshot stored = profile.read(&problem);
    if (!problem.isEmpty()) {
        err << problem << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const QString target = arguments.positional();
    StreamPrompt prompt(err);
    const QString folder = PhpPage::prepareTargetFolder(
            target.isEmpty() ? target : QDir(target).absolutePath(), prompt);
    if (folder.isEmpty())
        return ModeArguments::usageExitCode;
    const ConversionSettings settings = ConversionSettings::load(stored, profile.path());
    const QString originalStem = settings[Kind::Original].name;
    const QString zipName = settings[Kind::Archive].name;
    const QString page = PhpPage::fillTemplate(parser.value(QStringLiteral("heading")),
                                               PhpPage::existingZipName(folder, zipName),
                                               PhpPage::countOriginals(folder, originalStem));
    const QString path = folder + fileName;
    const AtomicFile::Result written = PhpPage::write(path, page);
    if (!written) {
        prompt.show(PhpPage::writeErrorMessage(written.error, path), Prompt::Icon::Critical);
        return kWriteFailed;
    }
    out << path << Qt::endl;
    return 0;
}
