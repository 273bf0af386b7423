#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The content of the settings file as it was read at one moment, with the lookups and edits
// of GetPrivateProfileString and WritePrivateProfileString on it (see SettingsFile). A load
// or a save reads the file once into a snapshot and works on that, not on the file per key.
//
// Values are stored raw, without escaping; names of sections and keys match without regard
// to case. The text is kept as the file held it (UTF-16 with a byte-order mark, UTF-8 or the
// Windows code page), and written back the way Windows writes it.
class SettingsSnapshot
{
public:
    SettingsSnapshot() = default;
    static SettingsSnapshot fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // The stored text, or fallback when the section or key is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    // The leading decimal number of the stored text (0 when it holds none), or fallback
    // when the key is missing or empty.
    int readInt(const QString &section, const QString &key, int fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);

    // The leading number of a profile value as Windows reads it: blanks skipped, an optional
    // sign, the decimal digits up to the first other character, wrapped to 32 bits.
    static int parseInt(const QString &text);

private:
    QStringList m_lines;
    bool m_utf16 = false;
};
