#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures made by the tests themselves.
namespace PictureFiles {

// Writes a JPEG of one colour with a darker band, creating the parent folders; fails the
// process on error.
void writeJpeg(const QString &path, QSize size = QSize(64, 48), QColor colour = Qt::darkCyan);

// Writes one small JPEG per name into folder and returns their paths in that order.
QStringList writeJpegs(const QString &folder, const QStringList &names);

} // namespace PictureFiles
