/*
 * Recognises files that a run with the current settings would write, by name and by place.
 * isOutputName looks at the bare name alone, while targetInside says whether the target folder
 * lies within the folder being read.
 */
#include "files/OwnOutputs.h"

#include "files/CanonicalFolder.h"

#include <algorithm>

namespace {

bool isNumbered(const QString &fileName, const QString &stem)
{
    const QLatin1String suffix(".jpg");
    // What is left between stem and suffix: "Bild12.jpg" with stem "Bild" leaves 10 - 4 - 4 = 2.
    // Zero refuses "Bild.jpg", and a negative count refuses names too short to hold both parts
    // without overlap.
    const qsizetype digits = fileName.size() - stem.size() - suffix.size();
    if (digits <= 0 || !fileName.startsWith(stem) || !fileName.endsWith(suffix))
        return false;
    const QStringView number = QStringView(fileName).mid(stem.size(), digits);
    return std::all_of(number.begin(), number.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool OwnOutputs::isOutputName(const QString &fileName) const
{
    // An unset archive name must not match an empty file name.
    if ((!archiveName.isEmpty() && fileName == archiveName) || galleryFiles.contains(fileName))
        return true;
    return std::any_of(pictureStems.begin(), pictureStems.end(),
                       [&fileName](const QString &stem) { return isNumbered(fileName, stem); });
}

QString OwnOutputs::targetInside(const QString &readingFolder) const
{
    if (targetFolder.isEmpty() || readingFolder.isEmpty())
        return QString();
    const QString target = canonicalFolder(targetFolder);
    QString folder = canonicalFolder(readingFolder);
    if (target == folder)
        return target;
    // Without the closing slash "/fotos" would also take in "/fotos2/web"; the root folder already
    // ends in one.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return target.startsWith(folder) ? target : QString();
}
