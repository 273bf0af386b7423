#include "WindowApplication.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser by its global name.
static void registerResources()
{
    Q_INIT_RESOURCE(pixwand);
}

namespace {

// The program speaks German whatever the desktop's language, so Qt's own texts (the buttons
// of its standard dialogs, the line edits' menus) come in German too.
void installGermanTranslations(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

void prepareWindowApplication(QApplication &app)
{
    registerResources();
    QApplication::setApplicationDisplayName(QStringLiteral("Pixwand"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pixwand/pixwand.png")));
    QApplication::setDesktopFileName(QStringLiteral("pixwand"));
    installGermanTranslations(app);
}
