#pragma once

#include "files/Outcome.h"

#include <QSize>
#include <QString>

#include <optional>

class QFile;

// An output of ours in a target folder, looked at for the gallery: opened without following a
// link (a run never makes one), without blocking (a pipe planted under the name must not hold
// the program up) and only as a regular file. Only headers and metadata are read, never the
// pixels. Stateless; callable from any thread.
class OutputFile
{
public:
    // The Problem's error is the open's errno (ENOENT for nothing there, ELOOP for a link) or
    // kNotARegularFile, with file closed.
    static Outcome<void> open(const QString &path, QFile &file);
    static constexpr int kNotARegularFile = -1;

    // The pixel size a browser shows (turned upright as its EXIF says) of the JPEG at path,
    // from its header; nothing when there is no such regular file or its header is unreadable.
    static std::optional<QSize> jpegSize(const QString &path);

    // The picture's own description (PictureDescription) of the file at path; empty when it
    // has none or is no regular file.
    static QString description(const QString &path);

    // The size in bytes of the regular file at path (a link is not followed); nothing for
    // anything else.
    static std::optional<qint64> regularFileSize(const QString &path);
};
