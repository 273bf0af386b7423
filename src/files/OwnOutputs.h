#pragma once

#include <QString>
#include <QStringList>

// What the conversion of the current settings writes into its target folder, as plain values,
// so that the reading of a picture folder can leave our own outputs out: a run into a
// subfolder of the photos (or into the photos' own folder) must not read its copies back as
// photos the next time. The conversion fills one from its settings; the reading only asks.
struct OwnOutputs
{
    QString targetFolder; // as the settings name it; empty: nothing is left out
    QStringList pictureStems; // each picture kind's name: stem + number + ".jpg"
    QString archiveName;
    QStringList galleryFiles; // the gallery page and the other files of the gallery

    // Whether a file of that name (no folder) is one a run of these settings writes, whether
    // or not its kind is ticked, as an earlier run may have made it.
    bool isOutputName(const QString &fileName) const;

    // The canonical target folder (canonicalFolder) when it is readingFolder itself or lies
    // inside it, else an empty text: then no file of the reading is ours.
    QString targetInside(const QString &readingFolder) const;
};
