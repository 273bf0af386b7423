#include "app/CCommandLine.h"
#include "app/CPixwandApp.h"
#include "app/WindowApplication.h"
#include "browser/CPixwandDlg.h"
#include "convert/CKonvertDlg.h"
#include "framework/CMessageBoxPrompt.h"

#include <QApplication>
#include <QPointer>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CCommandLine().run(app.arguments(), out, err);
}

int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareWindowApplication(app);

    CPixwandApp pixwand(QCoreApplication::applicationFilePath());
    pixwand.InitSettingsFile();
    CMessageBoxPrompt prompt;
    // The dialog deletes itself when its window is destroyed, which also ends the program.
    QPointer<CPixwandDlg> dialog = new CPixwandDlg(pixwand.profile(), &prompt);
    prompt.setParent(dialog);
    dialog->SetConvertDialogFactory([&pixwand](const QString &strSourceDir, CPixwandDlg *pParentDlg,
                                               CBildArray *pImageList) -> QWidget * {
        return CKonvertDlg::Open(pParentDlg, strSourceDir, pImageList, pixwand.profile());
    });
    dialog->Create();
    dialog->show();
    const int exitCode = app.exec();
    delete dialog.data(); // not yet deleted when the loop ended before its deferred deletion
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    if (CCommandLine::IsCommandLine(argumentsOf(argc, argv)))
        return runCommandLine(argc, argv);
    return runWindow(argc, argv);
}
