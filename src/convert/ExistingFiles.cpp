/*
 * Builds the German texts about files already in the target folder, from the struct's fields and
 * without changing them. question() puts a head with the count before one of two endings:
 * overwriting for the picture folder, otherwise deletion, with the links and other names added.
 */
#include "ExistingFiles.h"

#include "files/RawPath.h"

namespace {

constexpr int kNamedOthers = 5;

QString deleteQuestion(const QString &noTrash)
{
    if (noTrash.isEmpty())
        return QStringLiteral("Sollen diese Dateien in den Papierkorb verschoben werden?");
    // The full stop after the reason is added here, so noTrash comes without one.
    return QStringLiteral("Sie können nicht in den Papierkorb verschoben werden. %1.\n"
                          "Sollen diese Dateien endgültig gelöscht werden?")
            .arg(noTrash);
}

// Where the files go into the trash, the links among them do not: the question says so.
QString linksText(int links)
{
    if (links == 0)
        return QString();
    if (links == 1)
        return QStringLiteral("\nEine Verknüpfung darunter wird gelöscht, nicht verschoben.");
    return QStringLiteral("\n%1 Verknüpfungen darunter werden gelöscht, nicht verschoben.")
            .arg(links);
}

QString countText(int count)
{
    return count == 1 ? QStringLiteral("steht 1 Datei")
                      : QStringLiteral("stehen %1 Dateien").arg(count);
}

QString othersText(const QStringList &others)
{
    QStringList named;
    for (const QString &name : others.mid(0, kNamedOthers))
        named << displayPath(name);
    QString text = QStringLiteral("\nDarunter auch: ") + named.join(QStringLiteral(", "));
    // Seven names give five and " und 2 weitere"; exactly five give no tail.
    if (others.size() > kNamedOthers)
        text += QStringLiteral(" und %1 weitere").arg(others.size() - kNamedOthers);
    return text;
}

} // namespace

QString ExistingFiles::question() const
{
    // Both values go into one arg() call, so a "%2" in the folder's name is not replaced.
    const QString head = QStringLiteral("Im Verzeichnis \"%1\" %2.\n")
                                 .arg(displayPath(target), countText(count));
    if (sourceFolder)
        return head + QStringLiteral("Sollen diese Dateien überschrieben werden?");
    // Links are mentioned only where a trash can take the files; otherwise everything is deleted
    // for good anyway.
    return head + deleteQuestion(noTrash) + (noTrash.isEmpty() ? linksText(links) : QString())
            + (others.isEmpty() ? QString() : othersText(others));
}

QString ExistingFiles::noTrashRefusal() const
{
    return QStringLiteral("Die Dateien in \"%1\" können nicht in den Papierkorb verschoben "
                          "werden, und nichts wurde gelöscht. %2.")
            .arg(displayPath(target), noTrash);
}
