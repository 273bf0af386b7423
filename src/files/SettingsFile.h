#pragma once

#include "files/Outcome.h"
#include "files/SettingsSnapshot.h"

#include <QString>

// The settings file: a Windows private-profile (INI) file read and written with the
// semantics of GetPrivateProfileString and WritePrivateProfileString, so that a file
// written by the Windows program reads the same here and the other way round.
//
// read() takes the whole file by one open into a snapshot; a load or a save works on one
// snapshot, so a change made on disk between two of them is seen by the next. The single-key
// calls read the file anew each time. A write replaces the file as a whole (new file renamed
// over the old), so a crash or a full disk leaves the old or the new file, never a mixed or
// empty one.
class SettingsFile
{
public:
    // A bigger file is no settings file of ours; reading it would only cost time.
    static constexpr qint64 maxBytes = 1024 * 1024;

    explicit SettingsFile(QString path = QString())
        : m_path(std::move(path))
    { }

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // The file's content, opened once without waiting (a FIFO never blocks) and taken only
    // as a regular file of at most maxBytes. A missing file (a first start) or an empty
    // path gives an empty snapshot; any other file that cannot be taken the Problem with the
    // German reason naming the file. Callers content with the defaults take valueOr({}).
    Outcome<SettingsSnapshot> read() const;
    // False when the file could not be written; the callers ignore that.
    bool write(const SettingsSnapshot &snapshot) const;

    // The stored text, or fallback when the file, section or key is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    // The leading decimal number of the stored text (0 when it holds none), or fallback
    // when the key is missing or empty.
    int readInt(const QString &section, const QString &key, int fallback) const;

    // Return false when the file could not be written; the callers ignore that.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInt(const QString &section, const QString &key, int value);

    static int parseInt(const QString &text) { return SettingsSnapshot::parseInt(text); }

private:
    QString m_path;
};
