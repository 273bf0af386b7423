/*
 * Writes simple JPEGs for tests, creating folders as needed and ending the program if one cannot
 * be saved.
 */
#include "PictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace PictureFiles {

void writeJpeg(const QString &path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The darker band covers the middle third: rows 30 to 59 of 90. The temporary painter ends
    // with this statement, before the image is saved.
    QPainter(&image).fillRect(0, size.height() / 3, size.width(), size.height() / 3,
                              colour.darker());
    if (!image.save(path, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write test picture %s\n", qPrintable(path));
        std::abort();
    }
}

QStringList writeJpegs(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        writeJpeg(path);
        paths << path;
    }
    return paths;
}

} // namespace PictureFiles
