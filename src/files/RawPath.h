#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes; old cameras, ZIP files and Windows shares leave names that
// are not UTF-8 (Latin-1 "Üb.jpg"). Qt's own conversion replaces such bytes, so the file
// could never be opened again. Paths of the program keep them instead: a byte that is not
// part of valid UTF-8 is held as the code point U+DC00 + byte (a lone surrogate, never part
// of real text), so decodePath and encodePath give back the very bytes. Every path that
// reaches the system goes through encodePath; every path shown to the user through
// displayPath.
QString decodePath(const QByteArray &bytes);
QByteArray encodePath(const QString &path);
// The path for messages and captions: each kept byte shown as the replacement character, and
// a control character escaped (\n, \t, \r, \x1b), so that a name with a line break cannot
// make a line of its own in a message or the program's output.
QString displayPath(const QString &path);
