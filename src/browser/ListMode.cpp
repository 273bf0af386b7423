/*
 * Lists a folder's pictures by really reading them, so the output matches what the window and the
 * conversion would take. run checks the folder and the settings, lets readForCommandLine read and
 * sort, then writes the paths as raw bytes. Problems found before the reading end with
 * usageExitCode, a failed output with 1. Notes go to err, so out carries only names.
 */
#include "ListMode.h"

#include "browser/CommandLineReading.h"
#include "cli/PictureFolderArguments.h"
#include "cli/UserSettings.h"
#include "files/CanonicalFolder.h"
#include "files/RawPath.h"
#include "imaging/PictureList.h"

#include <QCommandLineOption>
#include <QFile>
#include <QTextStream>

namespace {

// The files of the folder in the order asked for, read by the one reading the window and the
// conversion make: a file that is no picture at all is reported on err and left out, as they
// leave it out.
QStringList orderedPictureFiles(const ModeArguments &arguments,
                                const ListMode::ReadingSettings &settings, QTextStream &err)
{
    PictureList list;
    PictureReadingHooks hooks;
    // A file that is unreadable in part but kept in the list gets no line here, because its name
    // is still printed.
    hooks.unreadable = [&err](const UnreadableFile &file) {
        if (file.leftOut())
            err << file.message() << Qt::endl;
    };
    return readForCommandLine(arguments, canonicalFolder(arguments.positional()), list, hooks, err,
                              settings.outputs, settings.rawPairs);
}

} // namespace

QString ListMode::summary() const
{
    return QStringLiteral("listet die Dateien eines Bilderverzeichnisses in der Reihenfolge des "
                          "Einlesens");
}

int ListMode::run(const QStringList &commandLine, QTextStream &out, QTextStream &err)
{
    PictureFolderArguments arguments(*this, QStringLiteral("FOLDER"));
    const QCommandLineOption nullEnded(
            {QStringLiteral("0"), QStringLiteral("null")},
            QStringLiteral("Jeden Namen mit einem NUL-Byte statt einem Zeilenende abschließen "
                           "(für Namen mit Zeilenumbruch, wie find -print0)."));
    arguments.parser().addOption(nullEnded);
    const QCommandLineOption settings(
            QStringLiteral("settings"),
            QStringLiteral("Einstellungsdatei, deren Ausgaben im Zielverzeichnis nicht "
                           "eingelesen werden; ohne sie die des Programms."),
            QStringLiteral("FILE"));
    arguments.parser().addOption(settings);
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Setzt einen Schlüssel der Einstellungsdatei, "
                                                "z. B. RAW_PAARE=RAW (mehrfach)."),
                                 QStringLiteral("KEY=VALUE"));
    arguments.parser().addOption(set);
    if (const std::optional<int> exitCode = arguments.parse(commandLine, out, err))
        return *exitCode;
    // One problem is reported at a time: the settings file is looked at only if the folder is
    // usable and --settings was given.
    Outcome<void> usable = checkPictureFolder(arguments.positional());
    if (usable && arguments.parser().isSet(settings))
        usable = UserSettings::checkNamedSettingsFile(arguments.parser().value(settings));
    if (!usable) {
        err << usable.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    // The defaults stand if no m_settings function is set; --settings and --set then have no
    // effect on the reading.
    Outcome<ReadingSettings> reading = ReadingSettings();
    if (m_settings)
        reading = m_settings(arguments.parser().value(settings), arguments.parser().values(set));
    if (!reading) {
        err << reading.problem().text() << Qt::endl;
        return ModeArguments::usageExitCode;
    }
    const QStringList files = orderedPictureFiles(arguments, *reading, err);
    const QString end
            = arguments.parser().isSet(nullEnded) ? QString(QChar(0)) : QStringLiteral("\n");
    // The names' own bytes, also where they are not UTF-8 (see RawPath). A full disk or a
    // closed pipe must not pass for a complete list.
    out.flush();
    // From here on the bytes bypass the text stream. Its buffer was emptied first, or older text
    // could land behind the names. A stream without a device, such as one on a string, counts as
    // failed output.
    QIODevice *device = out.device();
    bool written = device != nullptr && out.status() == QTextStream::Ok;
    for (const QString &file : files) {
        const QByteArray bytes = encodePath(file + end);
        // After the first failure nothing more is written, so the list breaks off there instead of
        // going on with a gap.
        written = written && device->write(bytes) == bytes.size();
    }
    // QFile has a buffer of its own, so a full disk may show only at this flush.
    if (auto *file = qobject_cast<QFile *>(device))
        written = written && file->flush();
    if (!written) {
        err << QStringLiteral("Die Liste kann nicht vollständig ausgegeben werden.") << Qt::endl;
        return 1;
    }
    return 0;
}
