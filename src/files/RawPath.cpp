/*
 * Carries file names between the system's bytes and QString without losing a byte, and makes a
 * text of them for people. decodePath walks the bytes one UTF-8 sequence at a time and turns a
 * byte that starts none into a lone low surrogate; encodePath recognises that range and gives the
 * byte back. displayPath goes one way only, since different names can give the same text.
 */
#include "RawPath.h"

#include <QStringDecoder>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
int validSequenceAt(const QByteArray &bytes, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar lead = byte(i);
    int length = lead < 0x80      ? 1
            : (lead >> 5) == 0x6  ? 2
            : (lead >> 4) == 0xE  ? 3
            : (lead >> 3) == 0x1E ? 4
                                  : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8 either.
    const QString decoded = QString::fromUtf8(bytes.constData() + i, length);
    // A name that really holds U+FFFD is refused here as well, so its three bytes are kept one by
    // one and still come back unchanged.
    if (decoded.contains(QChar::ReplacementCharacter) || decoded.toUtf8() != bytes.mid(i, length))
        return 0;
    return length;
}

} // namespace

QString decodePath(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = validSequenceAt(bytes, i);
        if (length == 0) {
            // Only this byte is consumed, so the next one gets its own chance: in DC 62 the DC
            // becomes U+DCDC and 62 stays "b".
            path += QChar(char16_t(kEscapeBase + uchar(bytes[i])));
            ++i;
        } else {
            path += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return path;
}

QByteArray encodePath(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // ASCII bytes are always valid, so escapes start at 0x80. A real pair such as D83D DC80
        // has a low half in this range, but the next branch takes both halves together.
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            bytes += char(c - kEscapeBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < path.size()
                   && path[i + 1].isLowSurrogate()) {
            bytes += QStringView(path).mid(i, 2).toUtf8();
            ++i;
        } else {
            bytes += QStringView(path).mid(i, 1).toUtf8();
        }
    }
    return bytes;
}

QString displayPath(const QString &path)
{
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        const char16_t code = c.unicode();
        if (code >= kEscapeBase + 0x80 && code <= kEscapeBase + 0xFF)
            shown += QChar::ReplacementCharacter;
        else if (code == u'\n')
            shown += QLatin1String("\\n");
        else if (code == u'\t')
            shown += QLatin1String("\\t");
        else if (code == u'\r')
            shown += QLatin1String("\\r");
        else if (code < 0x20 || code == 0x7F)
            shown += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}
