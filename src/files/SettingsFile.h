#pragma once

#include <QString>
#include <QStringList>

// The settings file: a Windows private-profile (INI) file read and written with the
// semantics of GetPrivateProfileString and WritePrivateProfileString, so that a file
// written by the Windows program reads the same here and the other way round.
//
// Every call goes to the file: reads parse it anew, writes go through at once. Values are
// stored raw, without escaping; names of sections and keys match without regard to case.
// A write replaces the file as a whole (new file renamed over the old), so a crash or a
// full disk leaves the old or the new file, never a mixed or empty one.
class SettingsFile
{
public:
    explicit SettingsFile(QString path = QString())
        : m_path(std::move(path))
    { }

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // The stored text, or default when the file, section or key is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    // The leading decimal number of the stored text (0 when it holds none), or default
    // when the key is missing or empty.
    int readInt(const QString &section, const QString &key, int fallback) const;

    // Return false when the file could not be written; the callers ignore that.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);

    // The leading number of a profile value as Windows reads it: blanks skipped, an optional
    // sign, the decimal digits up to the first other character, wrapped to 32 bits.
    static int parseInt(const QString &text);

private:
    struct Content
    {
        QStringList lines;
        bool utf16 = false;
    };
    Content read() const;
    bool write(const Content &content) const;

    QString m_path;
};
