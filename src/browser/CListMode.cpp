#include "CListMode.h"

#include "files/FolderScan.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace {

QStringList orderedPictureFiles(const QString &folder, bool subfolders, const QString &prefix)
{
    // Absolute, so that the printed paths do not depend on where the program was started.
    const QString absolute = folder.isEmpty() ? folder : QFileInfo(folder).absoluteFilePath();
    return ListPictureFiles(absolute, subfolders, prefix);
}

} // namespace

QString CListMode::summary() const
{
    return QStringLiteral("listet die Dateien eines Bilderverzeichnisses in der Reihenfolge des "
                          "Einlesens");
}

int CListMode::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    parser.addHelpOption();
    parser.addOptions({
            {QStringLiteral("subfolders"), QStringLiteral("Mit Unterverzeichnissen einlesen.")},
            {QStringLiteral("prefix"),
             QStringLiteral("Nur Dateien, deren Name mit TEXT beginnt, logisch sortiert."),
             QStringLiteral("TEXT")},
    });
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Bilderverzeichnis."));
    QStringList modeArguments = arguments.mid(1);
    modeArguments[0] = arguments[0] + u' ' + name();
    const bool parsed = parser.parse(modeArguments);
    if (parsed && parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    if (!parsed || parser.positionalArguments().size() != 1) {
        err << (parsed ? QStringLiteral("Genau ein FOLDER erwartet.") : parser.errorText()) << '\n'
            << parser.helpText();
        err.flush();
        return 2;
    }
    const QStringList files = orderedPictureFiles(parser.positionalArguments().first(),
                                                  parser.isSet(QStringLiteral("subfolders")),
                                                  parser.value(QStringLiteral("prefix")));
    for (const QString &file : files)
        out << file << '\n';
    out.flush();
    return 0;
}
