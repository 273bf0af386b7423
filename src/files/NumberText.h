#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The one reading of an unsigned number that a user typed into a field, stored in the
// settings file or gave on the command line: at most the first 63 characters count,
// leading blanks are skipped, the leading decimal digits give the value and whatever follows
// them is ignored ("12 Bilder" is 12). No digit, a minus sign or a value beyond 32 bits gives
// nothing: four thousand million pixels are a typing error, not a wish.
std::optional<quint32> parseNumberText(const QString &text);

// A count with its noun in the right number: "1 Datei", "3 Dateien", "0 Dateien".
QString countText(qint64 count, const QString &singular, const QString &plural);

// The German prompts for a refused number.
QString notANumberText();
QString outOfRangeText(quint32 minimum, quint32 maximum);
