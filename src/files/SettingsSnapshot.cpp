/*
 * Holds an INI file as its list of lines and answers and changes keys by searching those lines
 * anew each time. fromBytes finds the encoding and splits the text; toBytes joins the lines and
 * encodes them again, remembering whether the file was UTF-16. Because a write touches one line or
 * inserts new ones, comments, blank lines and unknown keys survive a load and save.
 */
#include "SettingsSnapshot.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

namespace {

constexpr char kWindowsCodePage[] = "windows-1252";

struct Entry
{
    QString key;
    QString value;
};

// A missing closing bracket is tolerated: "[ Name ] x" and "[Name" both give "Name".
QString sectionNameOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return QString();
    const qsizetype end = trimmed.indexOf(u']');
    return (end < 0 ? trimmed.mid(1) : trimmed.mid(1, end - 1)).trimmed();
}

bool isSectionLine(const QString &line)
{
    return line.trimmed().startsWith(u'[');
}

std::optional<Entry> entryOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = trimmed.indexOf(u'=');
    // A line without "=" is a key with an empty value, so findKey finds it and a write can give it
    // a value.
    if (eq < 0)
        return Entry {trimmed, QString()};
    // Trimmed before the quotes come off, so blanks inside them stay: key = " a " gives " a " with
    // both blanks.
    QString value = trimmed.mid(eq + 1).trimmed();
    // Windows strips one pair of matching quotes around a value.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return Entry {trimmed.left(eq).trimmed(), value};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the line opening the section, or -1.
qsizetype findSection(const QStringList &lines, const QString &section)
{
    // The first section of a name wins; a second one with the same name is not looked at, for
    // reading or writing.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i]) && sameName(sectionNameOf(lines[i]), section))
            return i;
    }
    return -1;
}

// One past the last line of the section opened at sectionLine.
qsizetype sectionEnd(const QStringList &lines, qsizetype sectionLine)
{
    qsizetype i = sectionLine + 1;
    while (i < lines.size() && !isSectionLine(lines[i]))
        ++i;
    return i;
}

qsizetype findKey(const QStringList &lines, qsizetype sectionLine, const QString &key)
{
    const qsizetype end = sectionEnd(lines, sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        const auto entry = entryOf(lines[i]);
        if (entry && sameName(entry->key, key))
            return i;
    }
    return -1;
}

QString decode(const QByteArray &bytes, bool *utf16)
{
    *utf16 = bytes.startsWith("\xFF\xFE");
    if (*utf16)
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Files written on Windows use its ANSI code page; files edited here are usually UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QStringDecoder(kWindowsCodePage).decode(bytes);
}

bool readsAsOtherUtf8(const QByteArray &bytes)
{
    // Pure ASCII reads the same in either encoding, so there is nothing to confuse.
    const bool ascii
            = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return false;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(bytes);
    return !decoded.isEmpty() && !utf8.hasError();
}

// Windows writes its ANSI code page, or UTF-16 with a byte-order mark for a file that
// already is UTF-16; text the code page cannot hold would be lost, so it goes UTF-16 too.
QByteArray encode(const QString &text, bool utf16)
{
    if (!utf16) {
        QStringEncoder ansi(kWindowsCodePage);
        const QByteArray bytes = ansi.encode(text);
        // Bytes that also form valid UTF-8 would read back as other text ("Ã¼" as "ü").
        if (ansi.isValid() && !ansi.hasError() && !readsAsOtherUtf8(bytes))
            return bytes;
    }
    // The encoder writes no byte-order mark by default, and decode recognises UTF-16 by that mark
    // alone, so it is put in front here.
    const QByteArray unicode = QStringEncoder(QStringConverter::Utf16LE).encode(text);
    return QByteArray("\xFF\xFE") + unicode;
}

} // namespace

SettingsSnapshot SettingsSnapshot::fromBytes(const QByteArray &bytes)
{
    SettingsSnapshot snapshot;
    QString text = decode(bytes, &snapshot.m_utf16);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.isEmpty())
        return snapshot;
    // A final line break leaves an empty last part, "a=1\n" giving "a=1" and "". It is dropped,
    // because toBytes ends each line with a break and the file would otherwise gain a blank line
    // with every save.
    snapshot.m_lines = text.split(u'\n');
    if (!snapshot.m_lines.isEmpty() && snapshot.m_lines.back().isEmpty())
        snapshot.m_lines.removeLast();
    return snapshot;
}

QByteArray SettingsSnapshot::toBytes() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QLatin1String("\r\n");
    return encode(text, m_utf16);
}

QString SettingsSnapshot::readString(const QString &section, const QString &key,
                                     const QString &fallback) const
{
    const qsizetype sectionLine = findSection(m_lines, section);
    if (sectionLine < 0)
        return fallback;
    const qsizetype keyLine = findKey(m_lines, sectionLine, key);
    // findKey returns only lines that entryOf could parse, so the optional holds a value here.
    return keyLine < 0 ? fallback : entryOf(m_lines[keyLine])->value;
}

int SettingsSnapshot::readInt(const QString &section, const QString &key, int fallback) const
{
    const QString text = readString(section, key);
    return text.isEmpty() ? fallback : parseInt(text);
}

int SettingsSnapshot::parseInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Unsigned arithmetic wraps instead of overflowing: "4294967297" gives 1. Reading stops at the
    // first character that is no digit, so " -12px" gives -12 and "abc" gives 0.
    quint32 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + quint32(text[i].unicode() - u'0');
    return int(negative ? 0u - value : value);
}

void SettingsSnapshot::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList &lines = m_lines;
    const QString entry = key + u'=' + value;
    const qsizetype sectionLine = findSection(lines, section);
    if (sectionLine < 0) {
        lines << u'[' + section + u']' << entry;
        return;
    }
    const qsizetype keyLine = findKey(lines, sectionLine, key);
    if (keyLine >= 0) {
        // The key keeps the spelling it has in the file, even when the caller's differs in case;
        // blanks around "=" and quotes around the old value go.
        lines[keyLine] = entryOf(lines[keyLine])->key + u'=' + value;
        return;
    }
    // A new key goes after the section's last non-blank line, before blank separators.
    qsizetype insertAt = sectionEnd(lines, sectionLine);
    // Stops right below the section's header, so a section with only blank lines gets the key as
    // its first line.
    while (insertAt > sectionLine + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, entry);
}

void SettingsSnapshot::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}
