#include "ConversionPlan.h"

#include "files/AtomicFile.h"
#include "files/RawPath.h"

#include <QStringList>

#include <cerrno>
#include <climits>

namespace {

// A picture output adds up to ten digits and ".jpg" to its stem.
constexpr qsizetype kLongestNumberAndExtension = 14;
// 7-Zip writes the new archive beside its name with a suffix of its own (".tmp" and a few
// more characters, by version).
constexpr qsizetype kArchiverSuffix = 16;

// The long path of a deep folder is of no use in a message: its two ends say which it is.
QString shortPath(const QString &path)
{
    constexpr qsizetype kEnd = 60;
    const QString shown = displayPath(path);
    if (shown.size() <= 3 * kEnd)
        return shown;
    return shown.left(kEnd) + QStringLiteral(" … ") + shown.right(kEnd);
}

// The bytes of the longest name the run gives a file or folder directly in the target folder,
// or of a path below it (7-Zip's archive in its private folder).
qsizetype longestNameBelowTarget(const ConversionSettings &settings)
{
    const qsizetype temporary = AtomicFile::newTemporaryName().toUtf8().size();
    qsizetype longest = temporary;
    for (const Kind kind : kPictureKinds) {
        if (settings.isKindEnabled(kind))
            longest = qMax(longest,
                           encodePath(settings[kind].name).size() + kLongestNumberAndExtension);
    }
    if (settings.isKindEnabled(Kind::Archive))
        longest = qMax(longest,
                       temporary + 1 + encodePath(settings[Kind::Archive].name).size()
                               + kArchiverSuffix);
    return longest;
}

QString targetRefusal(const QString &folder, const QString &reason)
{
    return QStringLiteral("Das Zielverzeichnis %1 taugt nicht: %2").arg(shortPath(folder), reason);
}

} // namespace

Outcome<ConversionPlan> ConversionPlan::check(const ConversionSettings &settings)
{
    if (const Outcome<void> valid = settings.validate(); !valid)
        return valid.problem();
    ConversionPlan plan(settings);
    plan.m_settings[Kind::Archive].enabled = settings.isKindEnabled(Kind::Archive);
    return plan;
}

Outcome<void> ConversionPlan::setTargetFolder(const QString &absoluteFolder)
{
    for (const QString &level : absoluteFolder.split(u'/', Qt::SkipEmptyParts)) {
        if (encodePath(level).size() > NAME_MAX)
            return Problem::because(
                    targetRefusal(absoluteFolder,
                                  QStringLiteral("der Name \"%1\" ist länger als %2 Bytes.")
                                          .arg(shortPath(level))
                                          .arg(NAME_MAX)),
                    absoluteFolder, ENAMETOOLONG);
        if (AtomicFile::isTemporaryName(level))
            return Problem::because(
                    targetRefusal(absoluteFolder,
                                  QStringLiteral("Namen, die mit \"%1\" beginnen, gehören den "
                                                 "Zwischendateien des Programms, die der "
                                                 "nächste Lauf löscht.")
                                          .arg(AtomicFile::temporaryPrefix())),
                    absoluteFolder);
    }
    QString folder = absoluteFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const qsizetype longest = encodePath(folder).size() + longestNameBelowTarget(m_settings);
    // PATH_MAX counts the closing NUL.
    if (longest > PATH_MAX - 1)
        return Problem::because(
                QStringLiteral("Das Zielverzeichnis %1 liegt zu tief: die Pfade der Dateien "
                               "darin wären bis zu %2 Bytes lang, erlaubt sind höchstens %3.")
                        .arg(shortPath(absoluteFolder))
                        .arg(longest)
                        .arg(PATH_MAX - 1),
                absoluteFolder, ENAMETOOLONG);
    m_settings.m_targetFolder = absoluteFolder;
    return {};
}
