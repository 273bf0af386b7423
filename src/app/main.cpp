#include "app/CCommandLine.h"
#include "app/CPixwandApp.h"

#include <QApplication>
#include <QLabel>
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
    CPixwandApp pixwand(QCoreApplication::applicationFilePath());
    pixwand.InitSettingsFile();
    QLabel placeholder(QStringLiteral("Pixwand"));
    placeholder.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (CCommandLine::IsCommandLine(argumentsOf(argc, argv)))
        return runCommandLine(argc, argv);
    return runWindow(argc, argv);
}
