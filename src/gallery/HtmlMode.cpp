/*
 * Turns the output pictures of a target folder into a static HTML gallery from the command line.
 * run() reads the settings for the output names, lets HtmlGallery collect the pictures as values
 * and hands these to GalleryWriter, whose written paths it prints. Each step needs the result of
 * the one before, so a failure up to the collecting ends the run with nothing written.
 */
#include "gallery/HtmlMode.h"

#include "cli/ModeArguments.h"
#include "cli/UserSettings.h"
#include "convert/ConversionSettings.h"
#include "files/RawPath.h"
#include "files/SettingsFile.h"
#include "gallery/GalleryWriter.h"
#include "gallery/HtmlGallery.h"

#include <QDir>
#include <QTextStream>

namespace {

constexpr int kWriteFailed = 1;
const QString kHeading = QStringLiteral("heading");
const QString kSettings = QStringLiteral("settings");

} // namespace

QString HtmlMode::summary() const
{
    return QStringLiteral("schreibt die HTML-Galerie (index.html) in ein Zielverzeichnis");
}

int HtmlMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    ModeArguments arguments(*this, QStringLiteral("TARGET"),
                            QStringLiteral("Zielverzeichnis mit den Bildern eines Laufs."));
    QCommandLineParser &parser = arguments.parser();
    parser.addOptions({
            {kHeading,
             QStringLiteral("Überschrift der Galerie (ohne die Option die der Galerie im "
                            "Verzeichnis, sonst \"Bilder\")."),
             QStringLiteral("TEXT")},
            {kSettings,
             QStringLiteral("Einstellungsdatei, deren Abschnitt KONVERTDLG die Namen der Bilder "
                            "und der ZIP-Datei liefert."),
             QStringLiteral("FILE")},
    });
    // A value means that parsing has already settled the run; it is passed on unchanged as the
    // exit code.
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    // Without the option parser.value() is empty, so there is no named file to check.
    if (parser.isSet(kSettings)) {
        const Outcome<void> usable = UserSettings::checkNamedSettingsFile(parser.value(kSettings));
        if (!usable)
            return arguments.usageError(usable.problem().text(), err);
    }
    const Outcome<SettingsSnapshot> stored
            = UserSettings::settingsFileAt(parser.value(kSettings)).read();
    if (!stored) {
        err << stored.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const ConversionSettings settings = ConversionSettings::load(*stored);
    // absolutePath() drops a trailing slash except for the root: "/tmp/a/" becomes "/tmp/a" and
    // gets its slash back below, while "/" stays as it is.
    QString folder = QDir(arguments.positional()).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const Outcome<HtmlGallery> gallery
            = HtmlGallery::collect(folder, settings, HtmlGallery::fromCopies(folder, settings));
    if (!gallery) {
        err << gallery.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    // Read before writeFiles() replaces the gallery that holds the old heading. An option given
    // with an empty text still counts as set.
    const QString heading = parser.isSet(kHeading) ? parser.value(kHeading)
                                                   : GalleryWriter::existingHeading(folder);
    const Outcome<QStringList> written = GalleryWriter::writeFiles(folder, *gallery, heading);
    if (!written) {
        err << written.problem().text() << Qt::endl;
        return kWriteFailed;
    }
    for (const QString &path : *written)
        out << displayPath(path) << Qt::endl;
    return 0;
}
