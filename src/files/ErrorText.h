#pragma once

#include <QImageReader>
#include <QImageWriter>
#include <QString>

class QFileDevice;

// The reason of a failed file operation in the user's language: our own German words for the
// cases users meet (no space left, no permission, not found, read-only), the system's text
// with its number for the rare rest.
QString errorText(int error);

// Qt's own texts are English and never shown: its error codes in our words. For a file, the
// system's errno where Qt left it set, else the code's meaning ("Dort steht ein Verzeichnis"
// for a folder opened as a file).
QString errorText(const QFileDevice &file, int errnoAfterFailure = 0);
QString errorText(QImageReader::ImageReaderError error);
QString errorText(QImageWriter::ImageWriterError error);
