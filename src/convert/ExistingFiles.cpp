#include "ExistingFiles.h"

#include "files/RawPath.h"

namespace {

constexpr int kNamedOthers = 5;

QString deleteQuestion(bool toTrash)
{
    return toTrash ? QStringLiteral("Sollen diese Dateien gelöscht werden?")
                   : QStringLiteral("Sollen diese Dateien endgültig gelöscht werden? (Dieses "
                                    "Dateisystem hat keinen Papierkorb.)");
}

QString othersText(const QStringList &others)
{
    QStringList named;
    for (const QString &name : others.mid(0, kNamedOthers))
        named << displayPath(name);
    QString text = QStringLiteral("\nDarunter auch: ") + named.join(QStringLiteral(", "));
    if (others.size() > kNamedOthers)
        text += QStringLiteral(" und %1 weitere").arg(others.size() - kNamedOthers);
    return text;
}

} // namespace

QString ExistingFiles::question() const
{
    const QString head = QStringLiteral("Im Verzeichnis \"%1\" stehen %2 Dateien.\n")
                                 .arg(displayPath(target), QString::number(count));
    if (sourceFolder)
        return head + QStringLiteral("Sollen diese Dateien überschrieben werden?");
    return head + deleteQuestion(toTrash) + (others.isEmpty() ? QString() : othersText(others));
}
