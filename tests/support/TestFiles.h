#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small helpers for tests that build their own folders of files.
namespace TestFiles {

// Writes data to path, creating the parent folders; fails the process on error.
void write(const QString &path, const QByteArray &data = QByteArray("x"));

// Reads a whole file; an empty array when it cannot be read.
QByteArray read(const QString &path);
// The SHA-256 of a file's bytes, to tell that it kept them.
QByteArray checksum(const QString &path);

// Every entry of a folder, hidden ones and links included, by name.
QStringList entriesOf(const QString &folder);

// Where the program's own executable was built, for tests of the command-line modes.
QString pixwandBinary();

} // namespace TestFiles
