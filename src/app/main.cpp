#include "app/CommandLine.h"
#include "app/WindowApplication.h"
#include "browser/MainWindow.h"
#include "cli/UserSettings.h"
#include "convert/ConversionDialog.h"
#include "convert/ConversionSettings.h"
#include "files/RawPath.h"
#include "framework/MessageBoxPrompt.h"
#include "gallery/GalleryWriter.h"
#include "gallery/PhpDialog.h"
#include "imaging/LibraryMessages.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextStream>

#include <csignal>
#include <cstdio>

namespace {

// The arguments with their own bytes: a folder named in Latin-1 ("tgt\xe9") must stay that
// folder, where Qt's own decoding (QCoreApplication::arguments) would turn it into another
// name (see RawPath).
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodePath(QByteArray(argv[i]));
    return arguments;
}

int runCommandLine(int argc, char **argv)
{
    // A reader that went away (`pixwand list | head`) is a failed write that the modes
    // report, not a death in the middle of a run that leaves its temporary files behind.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CommandLine().run(argumentsOf(argc, argv), out, err);
}

int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareWindowApplication(app);

    UserSettings pixwand(QCoreApplication::applicationFilePath());
    pixwand.initSettingsFile();
    MessageBoxPrompt prompt;
    if (const Outcome<void> usable = pixwand.checkSettingsFile(); !usable)
        prompt.show(usable.problem().text()
                            + QStringLiteral("\nPixwand startet mit den Standardwerten."),
                    Prompt::Icon::Warning);
    // The dialog deletes itself when its window is destroyed, which also ends the program.
    QPointer<MainWindow> dialog = new MainWindow(pixwand.settingsFile(), &prompt);
    prompt.setParent(dialog);
    dialog->setConvertDialogFactory([&pixwand](const QString &sourceFolder, MainWindow *parent,
                                               PictureList *pictures) -> QWidget * {
        ConversionDialog *conversion = ConversionDialog::openFor(
                parent, sourceFolder, pictures, pixwand.settingsFile(), &PhpDialog::openForTarget);
        if (conversion)
            conversion->setEndStep(&GalleryWriter::writeAtRunEnd);
        return conversion;
    });
    dialog->setOwnOutputsSource(
            [&pixwand] { return ConversionSettings::load(pixwand.settingsFile()).ownOutputs(); });
    dialog->createWindow();
    dialog->show();
    const int exitCode = app.exec();
    delete dialog.data(); // not yet deleted when the loop ended before its deferred deletion
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's image readers print libjpeg's English warnings on stderr; we report a damaged
    // picture ourselves, in German. QT_LOGGING_RULES still turns them back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    silenceLibraryMessages();
    if (CommandLine::isCommandLine(argumentsOf(argc, argv)))
        return runCommandLine(argc, argv);
    return runWindow(argc, argv);
}
